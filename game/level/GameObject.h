#pragma once

namespace Pine {

// The common root of everything the board holds; it carries nothing itself.
class GameObject {};

} // namespace Pine
