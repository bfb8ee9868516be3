// The one translation unit that compiles the stb libraries the renderer uses.
#include <zlib.h>

#include <cstdlib>

// The rasterizer's internal asserts fire on scrambled outlines of damaged fonts, which it then
// draws as garbage within the glyph's bitmap: they stay off in every build type.
#define STBTT_assert(x) ((void)(x))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

// Screenshots are deflated by zlib at its best level: a picture of the battlefield comes out at
// about two thirds of the size of stb's own deflate.
static unsigned char* DeflateWithZlib(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(uLong(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out || compress2(out, &size, data, uLong(length), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = int(size);
  return out;
}
#define STBIW_ZLIB_COMPRESS DeflateWithZlib
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
