#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "game/level/LevelData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace roadtest {

// Images made in memory and handed out by id, as the manifest's would be once loaded.
class MemoryResources : public Pine::ResourceManager {
  public:
    Pine::PineImage* AddImage(const std::wstring& id, int width, int height, int rows = 1, int cols = 1,
                              uint32_t colour = 0xFF808080u) {
        auto* image = new Pine::PineImage();
        image->Create(width, height);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
        image->SetBits(pixels.data(), width, height);
        image->SetNumRows(rows);
        image->SetNumCols(cols);
        auto* res = new ImageRes();
        res->id = id;
        res->image = Pine::SharedItemRef<Pine::PineImage>(image, true);
        imageMap[id] = res;
        return image;
    }
};

// The application object the road reaches for its images; no window, so nothing is uploaded.
class RoadApp : public Pine::PineAppBase {
  public:
    explicit RoadApp(bool withCheckImage = true) {
        auto* memory = new MemoryResources();
        memory->AddImage(L"IMAGE_II_ROAD_POINTS", 96, 24, 1, 4);
        if (withCheckImage)
            memory->AddImage(L"IMAGE_II_RES_CHECK", 20, 16);
        empty = memory->AddImage(L"ROAD_EMPTY", 32, 64);
        normal = memory->AddImage(L"ROAD_NORMAL", 32, 64);
        delimiter = memory->AddImage(L"ROAD_DELIM", 32, 64);
        resourceManager = memory;
        resources = memory;
    }
    MemoryResources* resources;
    Pine::PineImage* empty;
    Pine::PineImage* normal;
    Pine::PineImage* delimiter;
};

struct TriangleCall {
    Pine::PineImage* image;
    int count;
    std::vector<Pine::PineTriVertex> vertices;
};

struct ImageCall {
    Pine::PineImage* image;
    int x;
    int y;
    int cel; // -1 for a whole image
};

// Keeps the textured triangles and images drawn; draws nothing.
class RecordingGraphics : public Pine::Graphics {
  public:
    RecordingGraphics() : Pine::Graphics(nullptr) {}

    void DrawTrianglesTex(Pine::PineImage* image, const Pine::PineTriVertex* vertices, int count) override {
        triangles.push_back({image, count, std::vector<Pine::PineTriVertex>(vertices, vertices + count * 3)});
    }
    void DrawImageCel(Pine::PineImage* image, int x, int y, int cel) override {
        images.push_back({image, x, y, cel});
    }
    void DrawImage(Pine::PineImage* image, int x, int y) override { images.push_back({image, x, y, -1}); }

    int CountWith(Pine::PineImage* image) const {
        int n = 0;
        for (const TriangleCall& call : triangles)
            n += call.image == image;
        return n;
    }
    void Clear() {
        triangles.clear();
        images.clear();
    }

    std::vector<TriangleCall> triangles;
    std::vector<ImageCall> images;
};

// Records fatal errors instead of ending the program; the caller goes on as after a returning
// handler.
class FatalRecorder {
  public:
    FatalRecorder() {
        previous = Pine::SetFatalErrorHandler([this](const std::string& text) { texts.push_back(text); });
    }
    ~FatalRecorder() { Pine::SetFatalErrorHandler(previous); }
    std::vector<std::string> texts;

  private:
    Pine::FatalErrorHandler previous;
};

// Points along a straight line from (x0, y0) to (x1, y1), evenly spaced, with the given types.
inline std::vector<RoadPoint> Line(float x0, float y0, float x1, float y1, const std::vector<int>& types) {
    std::vector<RoadPoint> points;
    const size_t n = types.size();
    for (size_t i = 0; i < n; i++) {
        const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        points.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, types[i]});
    }
    return points;
}

// A winding road through the given types: points 90 pixels apart in x, alternating up and down.
inline std::vector<RoadPoint> Winding(const std::vector<int>& types) {
    std::vector<RoadPoint> points;
    for (size_t i = 0; i < types.size(); i++)
        points.push_back({100.0f + 90.0f * float(i), i % 2 ? 260.0f : 200.0f, types[i]});
    return points;
}

} // namespace roadtest
