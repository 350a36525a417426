// The detect string, cut and zero-filled to the host's buffer length.
#include <cstring>
#include <string>

#include "fixtures.h"

namespace {

using DetectStringTest = ListerTest;

TEST_F(DetectStringTest, CutsAndTerminatesWithinTheBuffer) {
  // The first `length` bytes of an 80-byte buffer of 'x' as the call leaves
  // them: the string cut to length - 1 characters, then zeros to length.
  const std::string full = "EXT=\"SVG\" | EXT=\"SVGZ\"";
  const struct {
    int length;
    std::string written;
  } cases[] = {
      {0, ""},
      {1, std::string(1, '\0')},
      {10, std::string("EXT=\"SVG\"\0", 10)},
      {22, std::string("EXT=\"SVG\" | EXT=\"SVGZ\0", 22)},
      {23, full + std::string(1, '\0')},
      {64, full + std::string(42, '\0')},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.written.size(), size_t(c.length));
    char buffer[80];
    std::memset(buffer, 'x', sizeof(buffer));
    plugin.ListGetDetectString(buffer, c.length);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), c.written + std::string(80 - c.length, 'x'))
        << "length " << c.length;
  }
}

}  // namespace
