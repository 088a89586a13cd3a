#include "gui/util/TavikWebBrowserHelper.h"

#include <QTextBrowser>

namespace vintrel::gui {

void TTavikWebBrowserHelper::LoadHtml(QTextBrowser* WebBrowser, const QString& HTMLCode) {
  if (WebBrowser == nullptr) return;
  WebBrowser->setOpenLinks(false);
  WebBrowser->setOpenExternalLinks(false);
  WebBrowser->setHtml(HTMLCode);
}

}  // namespace vintrel::gui
