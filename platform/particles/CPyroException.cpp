/*
 * Carries a failure text whose returned pointer lasts no longer than the exception object.
 */
#include "platform/particles/CPyroException.h"

#include <utility>

namespace PyroParticles {

CPyroException::CPyroException(std::string text) : message(std::move(text)) {}

const char* CPyroException::GetExceptionMessage() const {
    return message.c_str();
}

} // namespace PyroParticles
