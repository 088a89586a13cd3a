// The database test harness of the snapshot tests, compiled into this test program as well:
// the template data directory and the temporary-directory helpers.
#include "../snapshot/TestServer.cpp"
