// The project's rule values in coderules.xml: save, load, a missing file and a bad value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "AppTestDir.h"
#include "app/AppProjects.h"

namespace vintrel {
namespace {

std::string Wrap(const std::string& groups) { return "<config>\r\n" + groups + "</config>\r\n"; }

TEST(AppProjectRulesTest, SaveAndLoadValidationConfig) {
  test::TAppTestDir tmp;
  const std::string dir = tmp.Path();
  ASSERT_FALSE(dir.empty());
  TAppProject project;
  project.FDir = dir;
  std::string error;
  // No file: the table keeps what it had.
  project.LoadValidationConfig(error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(project.FDataSetValidationRule->RecordCount(), 0);
  ASSERT_EQ(project.SaveProject(), "");
  project.SaveValidationConfig(error);
  EXPECT_EQ(error, "");
  project.LoadValidationConfig(error);
  EXPECT_EQ(project.FDataSetValidationRule->RecordCount(), 109);
  // A bad value is reported with the file's name.
  std::ofstream(dir + "/.code/coderules.xml", std::ios::binary)
      << Wrap("<group name=\"class\"><rule name=\"max_method_count\">many</rule></group>");
  project.LoadValidationConfig(error);
  EXPECT_THAT(error, testing::HasSubstr(dir + "/.code/coderules.xml: 'many' is not a valid integer value"));
  EXPECT_EQ(project.Load(), error);
}

}  // namespace
}  // namespace vintrel
