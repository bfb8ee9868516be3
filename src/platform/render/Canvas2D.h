#pragma once
// Immediate 2D drawing for the user interface, recorded each frame and drawn by the renderer
// after the 3D cameras, in call order. Coordinates are screen pixels with y up from the bottom
// edge (the same as touches), unless a matrix for world-space canvases is set. Colours are
// display values with straight alpha. Textures passed in must stay alive until the frame ends.
// Headless runs record and measure the same way; nothing is drawn.
#include "platform/math/Types.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tb {

// A 2D affine map applied to positions as they are recorded (rotation, scale, translation):
// p' = x * p.x + y * p.y + origin.
struct Affine2D {
  Vector2 x{1, 0};
  Vector2 y{0, 1};
  Vector2 origin{0, 0};
  Vector2 Apply(const Vector2& p) const { return x * p.x + y * p.y + origin; }
  Affine2D Then(const Affine2D& outer) const;  // outer after this
  // Rotation by degrees (counter-clockwise on screen) about pivot, then scale about pivot.
  static Affine2D RotateAbout(const Vector2& pivot, float degrees, const Vector2& scale = {1, 1});
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Partial drawing of a rect, as for progress bars and reload rings.
struct FillSettings {
  FillMethod method = FillMethod::Radial360;
  float amount = 1;   // 0..1
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: corner 0 bottom-left,
  // 1 top-left, 2 top-right, 3 bottom-right. Radial180: edge 0 bottom, 1 left, 2 top, 3 right.
  // Radial360: start 0 bottom, 1 right, 2 top, 3 left.
  int origin = 0;
  bool clockwise = true;
};

// Pixel widths of a 9-slice sprite's borders in its texture.
struct Borders {
  float left = 0, bottom = 0, right = 0, top = 0;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  const Font* font = nullptr;  // null = Font::Default()
  float size = 16;             // pixel size of the em square
  Color color = Color::White();
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = false;           // wrap lines at the rect's width
  float lineSpacing = 1;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vector2 shadowOffset{1, -1};
  bool outline = false;
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 1;
};

// Textures one batch may sample: a quad names its texture by a slot of its batch, so sprites and
// glyphs of different textures drawn one after another still go out in one draw call.
inline constexpr int kCanvasTextureSlots = 8;
// CanvasVertex::texture: bits 0..3 the slot (kCanvasUntextured = plain colour), bit 4 additive,
// bits 8..12 the matrix slot of a merged draw (see Canvas2D::MergeDraws).
inline constexpr uint32_t kCanvasUntextured = 15;
inline constexpr uint32_t kCanvasAdditive = 16;
inline constexpr int kCanvasMatrixShift = 8;
// Matrices one merged draw may use.
inline constexpr int kCanvasMatrixSlots = 32;

struct CanvasVertex {
  Vector2 position;
  Vector2 uv;
  uint32_t color;    // RGBA8, red in the lowest byte
  uint32_t texture;  // slot in the batch and blending, see kCanvasAdditive
};

// A run of triangles with up to textureSlots() textures, one clip rect and one matrix; the
// renderer joins neighbouring batches into draws (MergeDraws). Triangles keep their recorded
// order, so the picture is that of drawing each quad on its own.
struct CanvasBatch {
  const Texture* textures[kCanvasTextureSlots] = {};
  int textureCount = 0;
  Rect clip;                         // pixels
  bool clipped = false;
  int matrix = -1;                   // -1 = screen pixels, else an index into matrices()
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct CanvasMatrix {
  Matrix4 clipFromCanvas{1.0f};
  bool depthTest = false;
};

// Neighbouring batches joined into one draw call: they share clip and depth testing, and
// together use at most kCanvasTextureSlots textures and kCanvasMatrixSlots matrices.
struct CanvasDraw {
  const Texture* textures[kCanvasTextureSlots] = {};
  int textureCount = 0;
  int matrices[kCanvasMatrixSlots] = {};  // indices into Canvas2D::matrices(), -1 = screen pixels
  int matrixCount = 0;
  bool depthTest = false;
  Rect clip;
  bool clipped = false;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Canvas2D {
 public:
  // Starts a frame on a screen of the given size: drops what was recorded (keeping the memory).
  void Begin(int screenWidth, int screenHeight);
  // How many textures one batch may gather (1..kCanvasTextureSlots; 1 = a batch per texture
  // change). Applies from the next batch on.
  void SetTextureSlots(int slots);
  int textureSlots() const { return textureSlots_; }
  // How many matrices one merged draw may use (1..kCanvasMatrixSlots; 1 = a draw per matrix).
  void SetMatrixSlots(int slots);
  int matrixSlots() const { return matrixSlots_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Clip rects (screen pixels) intersect with the enclosing one.
  void PushClipRect(const Rect& rect);
  void PopClipRect();
  // Positions recorded from now on pass through this map (see Affine2D).
  void SetTransform(const Affine2D& t) { transform_ = t; }
  const Affine2D& transform() const { return transform_; }
  void ResetTransform() { transform_ = Affine2D{}; }
  // World-space canvases: canvas units to clip space (e.g. camera projection x view x canvas
  // model), optionally depth-tested against the 3D scene. Reset returns to screen pixels.
  void SetMatrix(const Matrix4& clipFromCanvas, bool depthTest);
  void ResetMatrix();

  void DrawRect(const Rect& rect, const Color& color, const Texture* texture = nullptr,
                const Rect& uv = {0, 0, 1, 1});
  // The rect turned by degrees (counter-clockwise) about its pivot (0..1 within the rect).
  void DrawRotatedRect(const Rect& rect, float degrees, const Vector2& pivot, const Color& color,
                       const Texture* texture = nullptr, const Rect& uv = {0, 0, 1, 1});
  // Any four corners: bottom-left, top-left, top-right, bottom-right, with their uvs.
  void DrawQuad(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& color,
                const Texture* texture = nullptr);
  // Part of a rect (uvs follow), see FillSettings. Nothing is drawn at amount <= 0.
  void DrawFilledRect(const Rect& rect, const FillSettings& fill, const Color& color,
                      const Texture* texture = nullptr, const Rect& uv = {0, 0, 1, 1});
  // 9-slice: corners keep their size (borders in texture pixels times borderScale), edges
  // stretch along one axis, the centre along both.
  void DrawSlicedRect(const Rect& rect, const Borders& borders, const Color& color, const Texture* texture,
                      float borderScale = 1, bool fillCenter = true);
  void DrawLine(const Vector2& a, const Vector2& b, float width, const Color& color);

  // Text laid out inside rect: lines split at '\n' (and wrapped when style.wrap), aligned by
  // style. Text that does not fit overflows the rect.
  void DrawText(const Rect& rect, std::string_view utf8, const TextStyle& style);
  // One block of text whose first baseline starts at position (left aligned).
  void DrawTextAt(const Vector2& baseline, std::string_view utf8, const TextStyle& style);
  // Size of the text's block (wrapped at maxWidth when > 0), as DrawText lays it out.
  static Vector2 MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0);

  // Recorded data for the renderer.
  const std::vector<CanvasVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<CanvasBatch>& batches() const { return batches_; }
  const std::vector<CanvasMatrix>& matrices() const { return matrices_; }
  size_t triangleCount() const { return indices_.size() / 3; }

  // The recorded batches joined into as few draws as their clip and depth testing allow (world
  // labels and particle clouds, each with its own matrix, go out together). outVertices are the
  // vertices with slots renumbered for the draws (the indices stay valid). Reuses the vectors'
  // memory; draws keep the recorded order.
  void MergeDraws(std::vector<CanvasVertex>& outVertices, std::vector<CanvasDraw>& outDraws) const;

 private:
  // Starts (or continues) a batch that holds the texture under the current clip and matrix;
  // vertices recorded next sample it.
  void Use(const Texture* texture);
  uint32_t Vertex(const Vector2& p, const Vector2& uv, uint32_t color);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  // Text is laid out once into placed_, then emitted once per copy (shadow, outline, face).
  void LayoutText(const Rect& rect, std::string_view utf8, const TextStyle& style, bool atBaseline);
  void EmitText(const Vector2& offset, const Color& color);
  void EmitStyled(const TextStyle& style);
  struct PlacedGlyph {
    Vector2 p0, p1, uv0, uv1;
    const Texture* texture;
  };
  std::vector<PlacedGlyph> placed_;

  int width_ = 0, height_ = 0;
  std::vector<CanvasVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<CanvasBatch> batches_;
  std::vector<CanvasMatrix> matrices_;
  std::vector<Rect> clipStack_;
  Affine2D transform_;
  int matrix_ = -1;
  int textureSlots_ = kCanvasTextureSlots;
  int matrixSlots_ = kCanvasMatrixSlots;
  uint32_t vertexTexture_ = kCanvasUntextured;  // CanvasVertex::texture of the vertices recorded next
};

uint32_t PackColor(const Color& c);

}  // namespace tb
