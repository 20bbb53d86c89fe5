/*
 * Declares a store that keeps booleans, integers, doubles, strings and string lists by wide string
 * key. Callers fill it through the setters, read single values through the getters, and walk whole
 * maps through the const accessors. The maps are sorted by key, so a walk does not depend on the
 * order in which values were set.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Pine {

// Named typed values in five independent maps: one key may hold a value of each type.
class PineProperties {
  public:
    using StringVector = std::vector<std::wstring>;

    PineProperties() = default;
    // Virtual so that deleting a derived store through a PineProperties pointer runs the derived
    // destructor.
    virtual ~PineProperties() = default;

    // The forms without a default log a warning when the key is missing.
    virtual bool GetBoolean(const std::wstring& key, bool fallback) const;
    virtual bool GetBoolean(const std::wstring& key) const;
    virtual int GetInteger(const std::wstring& key, int fallback) const;
    virtual int GetInteger(const std::wstring& key) const;
    virtual double GetDouble(const std::wstring& key, double fallback) const;
    virtual double GetDouble(const std::wstring& key) const;
    virtual std::wstring GetString(const std::wstring& key, const std::wstring& fallback) const;
    virtual std::wstring GetString(const std::wstring& key) const;
    virtual StringVector GetStringVector(const std::wstring& key) const;

    virtual void SetBoolean(const std::wstring& key, bool value);
    virtual void SetInteger(const std::wstring& key, int value);
    virtual void SetDouble(const std::wstring& key, double value);
    virtual void SetString(const std::wstring& key, const std::wstring& value);
    virtual void SetStringVector(const std::wstring& key, const StringVector& value);

    // Tests one type's map without the warning a failed lookup would log. A key holding an empty
    // string still counts as present.
    virtual bool HasString(const std::wstring& key) const { return strings.count(key) != 0; }
    virtual bool HasInteger(const std::wstring& key) const { return integers.count(key) != 0; }
    virtual bool HasBoolean(const std::wstring& key) const { return booleans.count(key) != 0; }
    virtual bool HasDouble(const std::wstring& key) const { return doubles.count(key) != 0; }
    virtual bool HasStringVector(const std::wstring& key) const { return stringVectors.count(key) != 0; }

    virtual void Clear();

    // The accessors hand out the live maps, not copies: later setter calls show through them, and
    // the references must not outlive the store. Setting a value keeps iterators valid, Clear does
    // not.
    const std::map<std::wstring, StringVector>& StringVectors() const { return stringVectors; }
    const std::map<std::wstring, bool>& Booleans() const { return booleans; }
    const std::map<std::wstring, std::wstring>& Strings() const { return strings; }
    const std::map<std::wstring, int>& Integers() const { return integers; }
    const std::map<std::wstring, double>& Doubles() const { return doubles; }

  private:
    // Private, so a derived class also has to go through the setters and accessors.
    std::map<std::wstring, StringVector> stringVectors;
    std::map<std::wstring, bool> booleans;
    std::map<std::wstring, std::wstring> strings;
    std::map<std::wstring, int> integers;
    std::map<std::wstring, double> doubles;
};

} // namespace Pine
