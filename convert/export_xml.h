// Text for XML and HTML: the one escaping routine every exporter uses.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// Appends text to out with &, <, >, " and ' as character references, the
// control characters XML 1.0 does not allow (all below 20h but tab, LF and
// CR) left out, and every byte that is not part of valid UTF-8 replaced by
// U+FFFD, so that the result is well-formed whatever the input.
void xml_escape(std::string& out, std::string_view text);

} // namespace convert
