/*
 * Wraps a std::vector in Maya's array interface, so that a derived class need only name its
 * element type and add constructors. insert, remove and set check the index and return kFailure
 * without touching the data, while operator[] hands it straight to the vector. Calls that grow the
 * array can invalidate references to its elements.
 */
#pragma once
// Shared body of the stand-in's Maya array classes (MIntArray, MPointArray, ...).
#include <maya/MStatus.h>
#include <ostream>
#include <vector>

namespace hostimpl {

template <class T, class Derived>
class ArrayBase
{
public:
    ArrayBase() = default;
    ArrayBase(unsigned int initialSize, const T& initialValue) : m_data(initialSize, initialValue) {}
    ArrayBase(const T src[], unsigned int count) : m_data(src, src + count) {}

    unsigned int length() const { return static_cast<unsigned int>(m_data.size()); }
    // Growing appends value-initialised elements, 0 for an integer type; shrinking drops elements
    // from the end.
    MStatus setLength(unsigned int length) { m_data.resize(length); return MS::kSuccess; }
    MStatus append(const T& element) { m_data.push_back(element); return MS::kSuccess; }
    MStatus insert(const T& element, unsigned int index)
    {
        // An index equal to the length is allowed and appends: with 3 elements, 3 is accepted and
        // 4 fails.
        if (index > m_data.size()) return MS::kFailure;
        m_data.insert(m_data.begin() + index, element);
        return MS::kSuccess;
    }
    MStatus remove(unsigned int index)
    {
        if (index >= m_data.size()) return MS::kFailure;
        m_data.erase(m_data.begin() + index);
        return MS::kSuccess;
    }
    MStatus set(const T& element, unsigned int index)
    {
        if (index >= m_data.size()) return MS::kFailure;
        m_data[index] = element;
        return MS::kSuccess;
    }
    MStatus clear() { m_data.clear(); return MS::kSuccess; }
    MStatus copy(const Derived& source) { m_data = source.m_data; return MS::kSuccess; }
    MStatus get(T array[]) const
    {
        // The caller must provide room for at least length() elements, since no size is passed.
        for (size_t i = 0; i < m_data.size(); ++i) array[i] = m_data[i];
        return MS::kSuccess;
    }
    // The increment is ignored because the vector manages its own growth.
    void setSizeIncrement(unsigned int) {}
    unsigned int sizeIncrement() const { return 1; }

    T& operator[](unsigned int index) { return m_data[index]; }
    const T& operator[](unsigned int index) const { return m_data[index]; }

    // Host side: the storage.
    std::vector<T>& hostData() { return m_data; }
    const std::vector<T>& hostData() const { return m_data; }

protected:
    std::vector<T> m_data;
};

} // namespace hostimpl
