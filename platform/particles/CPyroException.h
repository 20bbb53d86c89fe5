#pragma once

#include <string>

namespace PyroParticles {

// What the particle library throws when an effect file cannot be loaded.
class CPyroException {
  public:
    explicit CPyroException(std::string message);
    virtual ~CPyroException() = default;

    const char* GetExceptionMessage() const;

  private:
    std::string message;
};

} // namespace PyroParticles
