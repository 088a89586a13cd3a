#pragma once
// Pictures of the application for the documentation: a scripted run over a project that
// writes PNG files of the start card, the setup dialog, the import window during a run, the
// summary page, the "Data" tab with its detail pane and filter panel, and the code viewer. Started by the hidden option
// --screenshots DIR PROJECT.
#include <string>

namespace vintrel::gui {

class TFormMain;

/// Schedules the run on the event loop; the application quits at its end (exit code 1 when a
/// step failed, with the reason on stderr).
void StartScreenshotRun(TFormMain& window, const std::string& outputDir, const std::string& projectDir);

}  // namespace vintrel::gui
