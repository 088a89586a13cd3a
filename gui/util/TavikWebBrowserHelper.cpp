/*
 * Fills a text browser with HTML and turns off its own link following; a null browser is ignored.
 */
#include "gui/util/TavikWebBrowserHelper.h"

#include <QTextBrowser>

namespace vintrel::gui {

void TTavikWebBrowserHelper::LoadHtml(QTextBrowser* webBrowser, const QString& htmlCode) {
  if (webBrowser == nullptr) return;
  webBrowser->setOpenLinks(false);
  webBrowser->setOpenExternalLinks(false);
  webBrowser->setHtml(htmlCode);
}

}  // namespace vintrel::gui
