// The summary page over a real snapshot database on the test server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "snapshot/ProjectSnapshotFixture.h"
#include "browse/SummaryHtmlBuilder.h"
#include "snapshot/CodeDataToSQL.h"
#include "snapshot/CodeDbData.h"
#include "db/DataBase.h"

namespace vintrel {
namespace {

// Font handed to every Execute call.
const THtmlFont kFont{-12, "Sans"};
// The whole page body expected when there is no completed snapshot.
const char* kNoData = "No data found, click on button \"Create Snapshot\" to read the project's PHP files<br>";
// Header row of the summary table, shared by the test with rows and the test without them.
const char* kSummaryHead =
    "<table style=\"xwidth:100%\">  <tr>    <th width=\"150\">&nbsp;</td>    <th width=\"150\" "
    "align=\"left\">Project</td>    <th width=\"150\" align=\"left\">Vendor</td>    <th "
    "width=\"150\" align=\"left\">Total</td>  </tr>";

// Returns the text between the body tags; 6 is the length of "<body>". A missing tag gives "(no
// body)", which then shows up in the failed comparison.
std::string Body(const std::string& page) {
  const auto from = page.find("<body>");
  const auto to = page.find("</body>");
  if (from == std::string::npos || to == std::string::npos) return "(no body)";
  return page.substr(from + 6, to - from - 6);
}

class SummaryHtmlBuilderTest : public test::TConnectedDatabaseTest {
 protected:
  // Snapshot tables with one project row of this version.
  void MakeSnapshot(const std::string& dir, bool completed) {
    // Creates the snapshot tables from the data definitions first, so the INSERT into project
    // finds its table; Exec returns an empty string on success.
    TCodeDataToSQL(FDb).Execute(*FData);
    ASSERT_EQ(Exec("INSERT INTO project (dir, version, is_completed, start_date_time, "
                   "end_date_time) VALUES ('" +
                   dir + "', '0.1', '" + (completed ? "1" : "0") + "', '2026-01-02 03:04:05', '2026-01-02 03:05:06')"),
              "");
  }
  // Loads all summary rows into the summary data set that the builder formats.
  void LoadSummary() { LoadDataSet(FDb, FData->DataSetSummary(), "", "*"); }
};

TEST_F(SummaryHtmlBuilderTest, WithoutValidSnapshotOnlyTheNoDataLine) {
  // Empty database (no tables), then an incomplete run.
  EXPECT_EQ(Body(TSummaryHtmlBuilder(*FData).Execute(kFont)), kNoData);
  MakeSnapshot("/srv/shop", false);
  EXPECT_EQ(Body(TSummaryHtmlBuilder(*FData).Execute(kFont)), kNoData);
}

TEST_F(SummaryHtmlBuilderTest, RunTableAndSummaryRowsInTheirOrder) {
  MakeSnapshot("/srv/shop", true);
  ASSERT_EQ(Exec("INSERT INTO summary (name, t_value, p_value, v_value) VALUES "
                 "('File', 12, 10, 2), ('Class', 7, 4, 3)"),
            "");
  LoadSummary();
  const std::string body = Body(TSummaryHtmlBuilder(*FData).Execute(kFont));
  // The run table shows the directory, the run's end_date_time as Date, and the connected
  // database's name.
  const std::string run =
      "<table style=\"xwidth:100%\">  <tr>    <td style=\"width:150px\">Directory</td><td><b>"
      "/srv/shop</b></td>  </tr>  <tr>    <td>Date</td><td><b>2026-01-02 03:05:06</b></td>  "
      "</tr>  <tr>    <td>Datebase</td><td><b>" +
      DatabaseName() + "</b></td>  </tr></table>";
  // Summary rows keep their insertion order, and their columns run project (p_value), vendor
  // (v_value) and total (t_value).
  const std::string rows =
      "  <tr>    <td>File</td>    <td>10</td>    <td>2</td>    <td>12</td>  </tr>"
      "  <tr>    <td>Class</td>    <td>4</td>    <td>3</td>    <td>7</td>  </tr>";
  EXPECT_EQ(body, run + "<br>" + kSummaryHead + rows + "</table>");
}

// After updates the page tells the full snapshot's date and the last update's.
TEST_F(SummaryHtmlBuilderTest, UpdatesAddTheTimeOfTheLastOne) {
  MakeSnapshot("/srv/shop", true);
  // Two update records follow the full run; Date keeps the full run's end time, and Updated shows
  // the later update's end.
  for (const char* end : {"2026-01-03 10:00:00", "2026-01-04 11:30:00"})
    ASSERT_EQ(Exec(std::string("INSERT INTO project (dir, version, project_id, is_completed, start_date_time, "
                               "end_date_time) VALUES ('/srv/shop', '0.1', 'update', '1', '") +
                   end + "', '" + end + "')"),
              "");
  LoadDataSet(FDb, FData->DataSetProject(), "", "*");
  const std::string body = Body(TSummaryHtmlBuilder(*FData).Execute(kFont));
  EXPECT_NE(body.find("<td>Date</td><td><b>2026-01-02 03:05:06</b></td>  </tr>  <tr>    <td>Updated</td><td><b>"
                      "2026-01-04 11:30:00</b></td>"),
            std::string::npos)
      << body;
}

// The run records of validations are no updates: the page tells the last update's time, and
// none without an update.
TEST_F(SummaryHtmlBuilderTest, ValidationsAreNoUpdates) {
  MakeSnapshot("/srv/shop", true);
  auto addRecord = [this](const char* projectId, const char* end) {
    ASSERT_EQ(Exec(std::string("INSERT INTO project (dir, version, project_id, is_completed, start_date_time, "
                               "end_date_time) VALUES ('/srv/shop', '0.1', '") +
                   projectId + "', '1', '" + end + "', '" + end + "')"),
              "");
  };
  // A record whose project_id is "validation" adds no Updated line.
  addRecord("validation", "2026-01-03 10:00:00");
  LoadDataSet(FDb, FData->DataSetProject(), "", "*");
  std::string body = Body(TSummaryHtmlBuilder(*FData).Execute(kFont));
  EXPECT_EQ(body.find("Updated"), std::string::npos) << body;

  addRecord("update", "2026-01-04 11:30:00");
  addRecord("validation", "2026-01-05 09:00:00");
  LoadDataSet(FDb, FData->DataSetProject(), "", "*");
  body = Body(TSummaryHtmlBuilder(*FData).Execute(kFont));
  // With an update between validations, Updated shows the update's time, and the later
  // validation's date appears nowhere.
  EXPECT_NE(body.find("<td>Updated</td><td><b>2026-01-04 11:30:00</b></td>"), std::string::npos) << body;
  EXPECT_EQ(body.find("2026-01-05"), std::string::npos) << body;
}

TEST_F(SummaryHtmlBuilderTest, EmptySummaryShowsHeaderAndValuesAreEscaped) {
  // The directory holds markup characters, which the page must escape as &lt;, &gt; and &amp;
  // rather than emit as tags.
  MakeSnapshot("/srv/<b>shop&co", true);
  LoadSummary();
  const std::string body = Body(TSummaryHtmlBuilder(*FData).Execute(kFont));
  EXPECT_NE(body.find("<b>/srv/&lt;b&gt;shop&amp;co</b>"), std::string::npos) << body;
  EXPECT_EQ(body.find("<b>shop"), std::string::npos);
  // With no summary rows, the body still ends with the header and a closing table tag.
  const std::string tail = std::string("<br>") + kSummaryHead + "</table>";
  ASSERT_GE(body.size(), tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

}  // namespace
}  // namespace vintrel
