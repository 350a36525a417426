// The detect string, cut and zero-filled to the host's buffer length.
#include <cstring>
#include <string>

#include "fixtures.h"

namespace {

using DetectStringTest = ListerTest;

// The buffer starts as 80 x's, and those past the given length must survive, so a write beyond it
// shows up. At 22 the closing quote gives way to the terminator; 23 is the first length that holds
// the whole string.
TEST_F(DetectStringTest, CutsAndTerminatesWithinTheBuffer) {
  const std::string full = "EXT=\"SVG\" | EXT=\"SVGZ\"";
  ASSERT_EQ(full.size(), 22u);
  for (int length : {0, 10, 22, 23, 64}) {
    char buffer[80];
    std::memset(buffer, 'x', sizeof(buffer));
    plugin.ListGetDetectString(buffer, length);
    std::string expected(80, 'x');
    // At 0 nothing may be written, and length - 1 would wrap to a huge size_t.
    if (length > 0) {
      const size_t kept = std::min(full.size(), size_t(length - 1));
      expected.replace(0, size_t(length), std::string(size_t(length), '\0'));
      expected.replace(0, kept, full.substr(0, kept));
    }
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), expected) << "length " << length;
  }
}

TEST_F(DetectStringTest, TenCharactersHoldTheFirstExtension) {
  char buffer[10];
  plugin.ListGetDetectString(buffer, 10);
  EXPECT_STREQ(buffer, "EXT=\"SVG\"");
}

}  // namespace
