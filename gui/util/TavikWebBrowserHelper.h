#pragma once
// Puts an HTML text into a browser view.
#include <QString>

class QTextBrowser;

namespace vintrel::gui {

class TTavikWebBrowserHelper {
 public:
  /// Replaces the page of `WebBrowser` by `HTMLCode` without any navigation; link clicks are
  /// reported to the view's owner (anchorClicked) instead of being followed.
  static void LoadHtml(QTextBrowser* WebBrowser, const QString& HTMLCode);
};

}  // namespace vintrel::gui
