#pragma once
// Puts an HTML text into a browser view.
#include <QString>

class QTextBrowser;

namespace vintrel::gui {

class TTavikWebBrowserHelper {
 public:
  /// Replaces the page of `webBrowser` by `htmlCode` without any navigation; link clicks are
  /// reported to the view's owner (anchorClicked) instead of being followed.
  static void LoadHtml(QTextBrowser* webBrowser, const QString& htmlCode);
};

}  // namespace vintrel::gui
