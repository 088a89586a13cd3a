#pragma once
// What `vintrel snapshot`, `vintrel summary` and `vintrel query` share: opening a project's database.
#include <string>

namespace vintrel {
class TAppData;
}

namespace vintrel::cli {

/// Makes the open project's database the current one of the application's database object,
/// creating it when the server does not have it; a database name that project.xml does not
/// hold yet is saved first. Returns an error text, empty on success.
std::string UseProjectDataBase(TAppData& appData);

}  // namespace vintrel::cli
