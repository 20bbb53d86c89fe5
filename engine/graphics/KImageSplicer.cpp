/*
 * Cuts a picture too big for one texture into rectangles, assigns each a place in a set of square
 * textures, and later turns that list into pieces to draw. Packing runs two binary trees side by
 * side in one shared static state: picture nodes are cut until they fit, free texture nodes until
 * they match, and each match appends splices. When nodes, splices or areas run out, the packing
 * starts again from nothing with one more texture. The drawing helpers use only the finished list,
 * and the triangle helpers at the end are plain geometry with their own static buffers.
 */
#include "engine/graphics/KImageSplicer.h"

#include <cstring>

namespace {

struct TextureEntry {
    bool used;
    int32_t rootNode;
};

// A single static instance serves each packing, so two packings must not overlap. Nodes refer to
// each other by array index, and nodes that were split stay in place as interior nodes, so scans
// have to skip those marked split or done.
struct PackerState {
    KSpliceNode imageNodes[KImageSplicer::kMaxImageNodes];
    int32_t imageCount;
    TextureEntry textures[KImageSplicer::kMaxTextures];
    int32_t textureCount;
    KSpliceNode freeNodes[KImageSplicer::kMaxFreeNodes];
    int32_t freeCount;
    KSplice splices[KImageSplicer::kMaxSplices];
    int32_t spliceCount;
    uint32_t width, height;
};

PackerState packer;
// Kept outside the packer state so that a reset during a restart does not wipe it. A later success
// does not clear it either, so it is only meaningful right after a failure.
const char* lastFailure = nullptr;

// The packing of 800x600 needs four textures; this hand-made layout fits two.
const KSplice kStored800x600[8] = {
    {0, 0, 512, 512, 0, 0, 0},         {0, 511, 512, 600, 1, 0, 0},
    {511, 0, 800, 422, 1, 0, 90},      {511, 421, 733, 600, 1, 290, 91},
    {511, 421, 733, 422, 1, 290, 90},  {732, 421, 800, 600, 1, 290, 272},
    {732, 421, 800, 422, 1, 290, 271}, {0, 0, 0, 0, 0, 0, 0},
};

// Widened to 64 bits before multiplying, so the product of two large sides cannot overflow.
int64_t nodeArea(const KSpliceNode& node) {
    return int64_t(node.x2 - node.x1) * int64_t(node.y2 - node.y1);
}

} // namespace

const char* KImageSplicer::getLastFailure() {
    return lastFailure;
}

void KImageSplicer::reset() {
    std::memset(&packer, 0, sizeof(packer));
}

// All four sides start as borders because they are the outer edges of the picture; later cuts
// change the flags only on the side where they cut. The packer must have been reset first, since
// node 0 is overwritten and the count set to 1.
void KImageSplicer::createRootNode(uint32_t width, uint32_t height) {
    KSpliceNode& root = packer.imageNodes[0];
    root = KSpliceNode{};
    root.x2 = int32_t(width);
    root.y2 = int32_t(height);
    root.borderTop = root.borderBottom = root.borderLeft = root.borderRight = true;
    packer.imageCount = 1;
    packer.width = width;
    packer.height = height;
}

// Returns how many splices are valid in the output. Fixed layouts are tried first, then the
// packer; if packing fails the result is one splice covering the whole picture, so callers get at
// least one entry and learn of the failure only through getLastFailure.
int32_t KImageSplicer::buildSplices(KSplice* out, uint32_t width, uint32_t height) {
    if (width == 800 && height == 600) {
        // Copies all eight entries, the zero one included, but reports seven, so the output needs
        // room for eight even here.
        std::memcpy(out, kStored800x600, sizeof(kStored800x600));
        return 7;
    }
    // These full-screen sizes go into one large texture on purpose.
    if (width == 1024 && (height == 768 || height == 714)) {
        out[0] = KSplice{0, 0, 1024, float(height), 0, 0, 0};
        return 1;
    }
    if (packRectangles(width, height)) {
        std::memcpy(out, packer.splices, sizeof(KSplice) * size_t(packer.spliceCount));
        return packer.spliceCount;
    }
    out[0] = KSplice{0, 0, float(width), float(height), 0, 0, 0};
    return 1;
}

// Each texture begins as one free node covering the full square, and that node's index is recorded
// as the root. Both limits are checked before anything is written, so a refusal leaves the state
// unchanged.
bool KImageSplicer::addTexture() {
    if (packer.textureCount >= kMaxTextures || packer.freeCount >= kMaxFreeNodes) {
        lastFailure = "Out of Textures";
        return false;
    }
    KSpliceNode& node = packer.freeNodes[packer.freeCount];
    node = KSpliceNode{};
    node.x2 = kTextureEdge;
    node.y2 = kTextureEdge;
    node.texture = packer.textureCount;
    packer.textures[packer.textureCount] = TextureEntry{true, packer.freeCount};
    packer.textureCount++;
    packer.freeCount++;
    return true;
}

int32_t KImageSplicer::findLargestFreeArea() {
    int32_t best = -1;
    int32_t bestW = 0, bestH = 0;
    for (int32_t i = 0; i < packer.freeCount; i++) {
        const KSpliceNode& node = packer.freeNodes[i];
        if (node.split || node.done)
            continue;
        int32_t w = node.x2 - node.x1, h = node.y2 - node.y1;
        // A node replaces the best only if it is at least as large on both sides, so this is not a
        // comparison of areas: after 100x10, a 90x400 node is passed over because 90 is below 100.
        // Among equal sizes the last one wins.
        if (w >= bestW && h >= bestH) {
            best = i;
            bestW = w;
            bestH = h;
        }
    }
    return best;
}

// Shared by both trees. The children are appended as a pair, so the limit is tested for two before
// the count moves. They inherit the texture index but have empty rectangles, which the caller must
// fill in.
bool KImageSplicer::addChildren(KSpliceNode* nodes, int32_t& count, int32_t limit, int32_t index) {
    if (index < 0 || index >= count || nodes[index].split) {
        lastFailure = "NULL Node Pointer";
        return false;
    }
    if (count + 2 > limit) {
        lastFailure = "Out of Nodes";
        return false;
    }
    KSpliceNode& node = nodes[index];
    int32_t first = count, second = count + 1;
    count += 2;
    node.split = true;
    node.child1 = first;
    node.child2 = second;
    KSpliceNode& a = nodes[first];
    KSpliceNode& b = nodes[second];
    a = KSpliceNode{};
    b = KSpliceNode{};
    a.texture = b.texture = node.texture;
    return true;
}

// Cuts along the axis with the larger excess. An 800x600 node against a 512x512 area exceeds it by
// 288 across and 88 down, so it is cut across into 0..512 and 511..800, both 600 high; the first
// child is then cut again for height.
bool KImageSplicer::splitImageNode(int32_t index, int32_t cutW, int32_t cutH) {
    if (!addChildren(packer.imageNodes, packer.imageCount, kMaxImageNodes, index))
        return false;
    KSpliceNode& node = packer.imageNodes[index];
    KSpliceNode& a = packer.imageNodes[node.child1];
    KSpliceNode& b = packer.imageNodes[node.child2];
    a.borderTop = b.borderTop = node.borderTop;
    a.borderBottom = b.borderBottom = node.borderBottom;
    a.borderLeft = b.borderLeft = node.borderLeft;
    a.borderRight = b.borderRight = node.borderRight;
    int32_t width = node.x2 - node.x1, height = node.y2 - node.y1;
    // The children overlap by one row or column so that both can carry the shared edge.
    if (width - cutW > height - cutH) {
        a.x1 = node.x1, a.y1 = node.y1, a.x2 = node.x1 + cutW, a.y2 = node.y2;
        // The first child now ends at a cut and gets a repeated edge texel there. The second needs
        // none on that side, because its overlap already starts with the first child's last
        // column.
        a.borderRight = true;
        b.x1 = node.x1 + cutW - 1, b.y1 = node.y1, b.x2 = node.x2, b.y2 = node.y2;
        b.borderLeft = false;
        // Gives up the overlap when it would make the rest wider than a texture. With an edge of
        // 512, a width of 1024 leaves 511..1024, which is 513 wide; moving the start to 512 lets
        // it fit without another cut.
        if (b.x2 - b.x1 > kTextureEdge)
            b.x1++;
    } else {
        a.x1 = node.x1, a.y1 = node.y1, a.x2 = node.x2, a.y2 = node.y1 + cutH;
        a.borderBottom = true;
        b.x1 = node.x1, b.y1 = node.y1 + cutH - 1, b.x2 = node.x2, b.y2 = node.y2;
        b.borderTop = false;
        if (b.y2 - b.y1 > kTextureEdge)
            b.y1++;
    }
    return true;
}

// The caller guarantees that w and h fit and that at least one side has room to spare. The first
// child takes the wanted size along the cut axis only, so a second split may be needed before it
// matches exactly.
bool KImageSplicer::splitTextureNode(int32_t index, int32_t w, int32_t h) {
    if (!addChildren(packer.freeNodes, packer.freeCount, kMaxFreeNodes, index))
        return false;
    KSpliceNode& node = packer.freeNodes[index];
    KSpliceNode& a = packer.freeNodes[node.child1];
    KSpliceNode& b = packer.freeNodes[node.child2];
    // A one-texel gap keeps filtered samples of neighbours apart.
    if ((node.x2 - node.x1) - w > (node.y2 - node.y1) - h) {
        a.x1 = node.x1, a.y1 = node.y1, a.x2 = node.x1 + w, a.y2 = node.y2;
        b.x1 = node.x1 + w + 1, b.y1 = node.y1, b.x2 = node.x2, b.y2 = node.y2;
    } else {
        a.x1 = node.x1, a.y1 = node.y1, a.x2 = node.x2, a.y2 = node.y1 + h;
        b.x1 = node.x1, b.y1 = node.y1 + h + 1, b.x2 = node.x2, b.y2 = node.y2;
    }
    return true;
}

// Throws away every node and splice, since positions already given out depend on the old set of
// areas. The wanted count has to be read before the reset clears it. Each restart adds one
// texture, so the retries end at kMaxTextures.
bool KImageSplicer::restartWithMoreTextures(uint32_t width, uint32_t height) {
    if (packer.textureCount >= kMaxTextures) {
        lastFailure = "Out of Textures";
        return false;
    }
    int32_t wanted = packer.textureCount + 1;
    reset();
    createRootNode(width, height);
    for (int32_t i = 0; i < wanted; i++)
        addTexture();
    return true;
}

bool KImageSplicer::appendSplice(float x1, float y1, float x2, float y2, int32_t texture, float texX,
                                 float texY) {
    if (packer.spliceCount >= kMaxSplices) {
        lastFailure = "Out of Splices.";
        return false;
    }
    packer.splices[packer.spliceCount++] = KSplice{x1, y1, x2, y2, texture, texX, texY};
    return true;
}

// Emits the main splice and then up to four strips one texel thick, which repeat the outer row or
// column next to it so that filtering at the edge blends with the same colour. A failure can leave
// some of these appended; the caller's restart discards them.
bool KImageSplicer::placeImageNode(int32_t imageIndex, int32_t freeIndex) {
    const KSpliceNode& a = packer.imageNodes[imageIndex];
    const KSpliceNode& b = packer.freeNodes[freeIndex];
    int32_t left = (a.borderLeft && b.x1 > 0) ? 1 : 0;
    // The vertical offset looks at the bottom edge of the area; the stored layouts depend on it.
    int32_t top = (a.borderTop && b.y2 < kTextureEdge) ? 1 : 0;
    float tx = float(b.x1 + left), ty = float(b.y1 + top);
    float x1 = float(a.x1), y1 = float(a.y1), x2 = float(a.x2), y2 = float(a.y2);
    // The main splice has to come before its strips: they lie inside it, and the drawing walk
    // takes the first splice in the list that covers a point.
    if (!appendSplice(x1, y1, x2, y2, b.texture, tx, ty))
        return false;
    if (a.borderLeft && b.x1 > 0 && !appendSplice(x1, y1, x1 + 1, y2, b.texture, float(b.x1), ty))
        return false;
    if (a.borderTop && b.y1 > 0 && !appendSplice(x1, y1, x2, y1 + 1, b.texture, tx, float(b.y1)))
        return false;
    if (a.borderBottom && b.y2 < kTextureEdge &&
        !appendSplice(x1, y2 - 1, x2, y2, b.texture, tx, float(b.y2 - 1)))
        return false;
    if (a.borderRight && b.x2 < kTextureEdge &&
        !appendSplice(x2 - 1, y1, x2, y2, b.texture, float(b.x2 - 1), ty))
        return false;
    return true;
}

// Each outer pass takes the first unplaced picture node and one free area, and the inner loop
// narrows both until their sizes are equal. Siblings left over from the splits wait for later
// passes. Returns true once every unsplit picture node is placed.
bool KImageSplicer::packRectangles(uint32_t width, uint32_t height) {
    reset();
    createRootNode(width, height);
    for (;;) {
        int32_t image = 0;
        int64_t areaImage = 0, areaFree = 0;
        bool chosen = false;
        for (int32_t i = 0; i < packer.imageCount; i++) {
            const KSpliceNode& node = packer.imageNodes[i];
            if (node.split || node.done)
                continue;
            if (!chosen) {
                image = i;
                chosen = true;
            }
            areaImage += nodeArea(node);
        }
        for (int32_t i = 0; i < packer.freeCount; i++) {
            const KSpliceNode& node = packer.freeNodes[i];
            if (!node.split && !node.done)
                areaFree += nodeArea(node);
        }
        // Adds a texture early when the remaining picture area exceeds the free area, since it
        // could not fit anyway. The zero test avoids a division by zero on the first pass, when no
        // texture exists yet and the fallback below adds one.
        if (areaFree != 0 && double(areaImage) / double(areaFree) > 1.0)
            addTexture();

        int32_t area = findLargestFreeArea();
        if (area < 0 && addTexture())
            area = findLargestFreeArea();
        if (area < 0)
            return false;

        for (;;) {
            KSpliceNode& a = packer.imageNodes[image];
            const KSpliceNode& b = packer.freeNodes[area];
            if (a.done)
                break;
            int32_t w = a.x2 - a.x1, h = a.y2 - a.y1;
            // The size needed includes the repeated edge texels. On the top and left they count
            // only when the area does not start at the texture's own edge.
            if (a.borderTop && b.y1 > 0)
                h++;
            // A side already as long as the texture gets no extra texel; otherwise it would need
            // kTextureEdge + 1, which no area can offer.
            if (a.borderBottom && h < kTextureEdge)
                h++;
            if (a.borderLeft && b.x1 > 0)
                w++;
            if (a.borderRight && w < kTextureEdge)
                w++;
            int32_t areaW = b.x2 - b.x1, areaH = b.y2 - b.y1;
            bool failed = false;
            if (areaW == w && areaH == h) {
                if (placeImageNode(image, area)) {
                    packer.imageNodes[image].done = true;
                    packer.freeNodes[area].done = true;
                    // Goes round once more so that the done test at the top ends the inner loop.
                    continue;
                }
                failed = true;
            } else if (areaW < w || areaH < h) {
                // A picture node too large on either side is cut first, even if the area has room
                // to spare on the other; the loop goes on with the first child against the same
                // area.
                if (splitImageNode(image, areaW, areaH))
                    image = packer.imageNodes[image].child1;
                else
                    failed = true;
            } else {
                if (splitTextureNode(area, w, h))
                    area = packer.freeNodes[area].child1;
                else
                    failed = true;
            }
            if (failed) {
                if (!restartWithMoreTextures(width, height))
                    return false;
                // After a restart the indices held here refer to the old trees, so the inner loop
                // must be left. The new root is neither split nor done, which keeps the outer loop
                // running.
                break;
            }
        }

        bool allDone = true;
        for (int32_t i = 0; i < packer.imageCount; i++) {
            const KSpliceNode& node = packer.imageNodes[i];
            if (!node.split && !node.done)
                allDone = false;
        }
        if (allDone)
            return true;
    }
}

int32_t KImageSplicer::buildDrawPieces(const KSplice* splices, int32_t count, float width, float height,
                                       KSplice* out) {
    return buildDrawPiecesInRect(splices, count, 0, 0, width, height, out);
}

// Walks the rectangle in rows, left to right, and emits the part of each splice from the current
// point to its clipped right and bottom edges. Overlaps vanish because x has already moved past
// them. The stored 800x600 list gives five pieces from seven splices. Each splice yields at most
// one piece, so the output needs room for count entries.
int32_t KImageSplicer::buildDrawPiecesInRect(const KSplice* splices, int32_t count, float x1, float y1,
                                             float x2, float y2, KSplice* out) {
    if (count > kMaxSplices)
        count = kMaxSplices;
    if (y2 <= y1)
        return 0;
    bool yielded[kMaxSplices] = {};
    int32_t pieces = 0;
    float y = y1;
    while (y < y2) {
        // Starts larger than the whole height, so a row that no splice covers ends the walk.
        // Otherwise it shrinks to the shortest remaining height in the row: for the stored 800x600
        // layout the first row has heights 512 and 422, so y moves to 422.
        float step = (y2 - y1) + 1;
        float x = x1;
        while (x < x2) {
            bool found = false;
            for (int32_t i = 0; i < count; i++) {
                const KSplice& s = splices[i];
                if (!(s.srcX1 <= x && x < s.srcX2 && s.srcY1 <= y && y < s.srcY2))
                    continue;
                float right = s.srcX2 < x2 ? s.srcX2 : x2;
                float bottom = s.srcY2 < y2 ? s.srcY2 : y2;
                float w = right - x, h = bottom - y;
                // A tall splice is met again in later rows, but its piece already reached its
                // bottom edge. It still advances x there, so that its right-hand neighbours are
                // found.
                if (!yielded[i] && w > 0) {
                    // The texture position moves by as much as the piece starts inside the splice.
                    // In the stored layout the splice starting at x 511 is entered at 512, so it
                    // reads from texture x 1.
                    out[pieces++] =
                        KSplice{x, y, right, bottom, s.texture, x - s.srcX1 + s.texX, y - s.srcY1 + s.texY};
                    yielded[i] = true;
                }
                x += w;
                if (w > 0)
                    found = true;
                if (h < step)
                    step = h;
            }
            if (!found)
                x = x2;
        }
        // A walk that cannot advance would never end; the splices then leave the rest uncovered.
        if (step <= 0)
            break;
        y += step;
    }
    return pieces;
}

namespace {

struct ClipTriangle {
    float v[6];
};

// Two buffers used in turn as input and output. A stage turns one triangle into at most two, so
// four stages give no more than 16 and the 32 slots suffice. Being static, they rule out
// overlapping calls.
ClipTriangle clipBuffers[2][32];

// Stage kinds: 0 keep y >= limit, 1 keep y <= limit, 2 keep x >= limit, 3 keep x <= limit.
bool inside(int stage, float x, float y, float limit) {
    switch (stage) {
    case 0:
        return y >= limit;
    case 1:
        return y <= limit;
    case 2:
        return x >= limit;
    default:
        return x <= limit;
    }
}

// Call it only when the two ends lie on different sides of the limit; that keeps the divisor from
// being zero. The coordinate on the limit is copied rather than computed, so it is exact. From
// (0,0) to (10,10) with y limit 4, t is 0.4 and the result is (4,4).
void intersect(int stage, float ax, float ay, float bx, float by, float limit, float& ox, float& oy) {
    if (stage < 2) {
        float t = (limit - ay) / (by - ay);
        ox = ax + (bx - ax) * t;
        oy = limit;
    } else {
        float t = (limit - ax) / (bx - ax);
        ox = limit;
        oy = ay + (by - ay) * t;
    }
}

int32_t clipStage(int stage, float limit, const ClipTriangle* in, int32_t count, ClipTriangle* out) {
    int32_t produced = 0;
    for (int32_t t = 0; t < count; t++) {
        const float* v = in[t].v;
        bool in0 = inside(stage, v[0], v[1], limit);
        bool in1 = inside(stage, v[2], v[3], limit);
        bool in2 = inside(stage, v[4], v[5], limit);
        if (in0 && in1 && in2) {
            out[produced++] = in[t];
            continue;
        }
        if (!in0 && !in1 && !in2)
            continue;
        // Walk the edges in order so the kept polygon keeps the triangle's winding.
        float poly[8];
        int32_t corners = 0;
        for (int k = 0; k < 3; k++) {
            int n = (k + 1) % 3;
            float ax = v[2 * k], ay = v[2 * k + 1], bx = v[2 * n], by = v[2 * n + 1];
            bool aIn = inside(stage, ax, ay, limit), bIn = inside(stage, bx, by, limit);
            if (aIn) {
                poly[2 * corners] = ax;
                poly[2 * corners + 1] = ay;
                corners++;
            }
            // One corner inside leaves three corners and two inside leave four, which is all that
            // poly can hold.
            if (aIn != bIn) {
                intersect(stage, ax, ay, bx, by, limit, poly[2 * corners], poly[2 * corners + 1]);
                corners++;
            }
        }
        // Splits the kept polygon into a fan around its first corner: three corners give one
        // triangle, four give two.
        for (int32_t k = 1; k + 1 < corners; k++)
            out[produced++] = ClipTriangle{
                {poly[0], poly[1], poly[2 * k], poly[2 * k + 1], poly[2 * k + 2], poly[2 * k + 3]}};
    }
    return produced;
}

} // namespace

// Clips against top, bottom, left and right in turn, and returns the number of triangles, 0 if
// nothing remains. Points exactly on an edge count as inside. The output takes six floats per
// triangle, so it needs room for 96.
int32_t KImageSplicer::clipTriangle(float ax, float ay, float bx, float by, float cx, float cy, float x1,
                                    float y1, float x2, float y2, float* out) {
    clipBuffers[0][0] = ClipTriangle{{ax, ay, bx, by, cx, cy}};
    int32_t count = 1;
    const float limits[4] = {y1, y2, x1, x2};
    int current = 0;
    for (int stage = 0; stage < 4 && count > 0; stage++) {
        count = clipStage(stage, limits[stage], clipBuffers[current], count, clipBuffers[1 - current]);
        current = 1 - current;
    }
    // The buffers are swapped after every stage, so the current one holds the latest result, even
    // when the loop stopped early.
    std::memcpy(out, clipBuffers[current], sizeof(ClipTriangle) * size_t(count));
    return count;
}

// Weights each corner by the doubled signed area of the triangle the point forms with the other
// two, then applies those weights to the second triangle. area2 must be the first triangle's
// doubled area with the matching sign, and not zero. For (0,0), (10,0), (0,10) it is 100, and the
// point (2,3) gets weights 0.5, 0.2 and 0.3.
void KImageSplicer::mapPointToTriangle(float area2, float ax, float ay, float bx, float by, float cx,
                                       float cy, float px, float py, float ux, float uy, float vx, float vy,
                                       float wx, float wy, float* outX, float* outY) {
    float la = (px * (by - cy) + bx * (cy - py) + cx * (py - by)) / area2;
    float lb = (ax * (py - cy) + px * (cy - ay) + cx * (ay - py)) / area2;
    float lc = (ax * (by - py) + bx * (py - ay) + px * (ay - by)) / area2;
    *outX = la * ux + lb * vx + lc * wx;
    *outY = la * uy + lb * vy + lc * wy;
}
