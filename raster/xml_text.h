// Character references in XML text, decoded as the library decodes them, so
// that the structure guard reads the same ids, references and style sheets
// that the library will act on.
#pragma once

#include <string>
#include <string_view>

// Decimal (&#35;) and hexadecimal (&#x23;) references and the five named
// ones (&amp; &lt; &gt; &quot; &apos;) become their characters in UTF-8.
// Like the library, decoding stops at the first malformed reference and
// out keeps the text decoded so far.
void DecodeCharacterReferences(std::string_view text, std::string& out);
