#pragma once

#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/util/Utils.h"

#include <stdexcept>
#include <string>

namespace Pine {

class ResourceManagerException : public std::runtime_error {
  public:
    explicit ResourceManagerException(const std::string& message) : std::runtime_error(message) {}
};

// Stand-in for the resource manager until it is built: it holds no resources, so every lookup
// by id fails the way a missing id does.
class ResourceManager {
  public:
    ResourceManager() = default;
    virtual ~ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual SharedItemRef<PineImage> GetImageThrow(const std::wstring& id) {
        throw ResourceManagerException(
            "Pine::ResourceManager::GetImageThrow : ERROR : Image resource not found: " + NarrowString(id));
    }
};

} // namespace Pine
