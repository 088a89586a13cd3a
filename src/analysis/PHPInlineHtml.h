#pragma once
// PHP mixed with HTML (`<?php if ($x): ?> <b>text</b> <?php endif; ?>`): the text the analysis
// reads when a project asks for such files to be analysed as PHP runs them.
#include <string>
#include <string_view>

namespace vintrel {

/// The text with its inline HTML blanked: everything outside PHP tags becomes blanks (line
/// breaks stay, so every line and column keeps its place), a "?>" that has more than blanks
/// after it becomes ";" and a blank (PHP ends the statement there), and every "<?php", "<?="
/// or "<?" after the first becomes blanks. Strings, heredocs and comments of the PHP parts are
/// passed over, so a "?>" inside a string stays; a "//" or "#" comment ends at a "?>" as in
/// PHP. A text without inline HTML comes back unchanged.
std::string CodeWithoutInlineHtml(std::string_view text);

}  // namespace vintrel
