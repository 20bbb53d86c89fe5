#pragma once

#include "framework/xml/PineProperties.h"

#include <string>

namespace Pine {

// Writes a store as a property file: XML when the extension is "xml" (any case), else binary.
class PinePropertiesWriter {
  public:
    explicit PinePropertiesWriter(PineProperties* source) : source(source) {}
    virtual ~PinePropertiesWriter() = default;

    virtual PineProperties* GetProperties() const { return source; }
    virtual void SetProperties(PineProperties* properties) { source = properties; }
    virtual bool WriteXML(const std::wstring& path);
    virtual bool WriteBinary(const std::wstring& path);
    virtual std::wstring GetErrorText() const { return errorText; }
    virtual bool HasFailed() const { return failed; }
    virtual bool Fail(const std::wstring& message);

  private:
    PineProperties* source;
    std::wstring errorText;
    bool failed = false;
};

} // namespace Pine
