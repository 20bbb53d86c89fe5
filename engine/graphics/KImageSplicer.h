#pragma once

#include <cstdint>

// One rectangle of a picture placed in one of its textures.
struct KSplice {
    float srcX1, srcY1, srcX2, srcY2; // image pixels, half-open
    int32_t texture;                  // index in the picture's texture list
    float texX, texY;                 // texel where pixel (srcX1, srcY1) lands
};

// Node of the packer's image list (pixels) or free-area list (texels).
struct KSpliceNode {
    bool split;
    int32_t child1, child2;
    int32_t x1, y1, x2, y2;
    int32_t texture;
    bool done;
    bool borderTop, borderBottom, borderLeft, borderRight;
};

// Cuts images that do not fit one texture into rectangles of 512x512 textures, and partitions
// spliced pictures for drawing. Shared by every renderer; computes rectangles only.
// The packer and clipper state is process-wide and unguarded: calls must not overlap.
class KImageSplicer {
  public:
    static constexpr int32_t kTextureEdge = 512;
    static constexpr int32_t kMaxTextures = 32;
    static constexpr int32_t kMaxImageNodes = 64;
    static constexpr int32_t kMaxFreeNodes = 96;
    static constexpr int32_t kMaxSplices = 32;
    static constexpr int32_t kMaxClipTriangles = 16;

    // Fills out (room for at least eight records) and returns the number of splices, 1..32.
    static int32_t buildSplices(KSplice* out, uint32_t width, uint32_t height);
    static bool packRectangles(uint32_t width, uint32_t height);

    // Non-overlapping pieces of the image, each inside one splice; out holds 32 records.
    static int32_t buildDrawPieces(const KSplice* splices, int32_t count, float width, float height,
                                   KSplice* out);
    // The same walk over the part (x1, y1)-(x2, y2) of the image only; pieces are clipped to it.
    static int32_t buildDrawPiecesInRect(const KSplice* splices, int32_t count, float x1, float y1, float x2,
                                         float y2, KSplice* out);

    // Clips a triangle to x1 <= x <= x2, y1 <= y <= y2; out receives up to 16 triangles of six
    // floats. Returns the number of triangles.
    static int32_t clipTriangle(float ax, float ay, float bx, float by, float cx, float cy, float x1,
                                float y1, float x2, float y2, float* out);
    static void mapPointToTriangle(float area2, float ax, float ay, float bx, float by, float cx, float cy,
                                   float px, float py, float ux, float uy, float vx, float vy, float wx,
                                   float wy, float* outX, float* outY);

    // Why the last packing attempt failed (diagnostic only).
    static const char* getLastFailure();

    static void reset();
    static bool addTexture();
    static int32_t findLargestFreeArea();
    static bool splitImageNode(int32_t node, int32_t cutW, int32_t cutH);
    static bool splitTextureNode(int32_t node, int32_t w, int32_t h);
    static bool restartWithMoreTextures(uint32_t width, uint32_t height);

  private:
    // Gives a node of the list two blank children on its texture; false, with the reason, when
    // the node is no leaf of the list or the list is full.
    static bool addChildren(KSpliceNode* nodes, int32_t& count, int32_t limit, int32_t index);
    static void createRootNode(uint32_t width, uint32_t height);
    static bool placeImageNode(int32_t imageNode, int32_t freeNode);
    static bool appendSplice(float x1, float y1, float x2, float y2, int32_t texture, float texX, float texY);
};
