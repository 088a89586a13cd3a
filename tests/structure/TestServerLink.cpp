// The database test harness of the snapshot tests, compiled into this test program as well.
#include "../snapshot/TestServer.cpp"
