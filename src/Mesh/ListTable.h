#pragma once
#include <cstddef>
#include <iterator>
#include <ostream>
#include <vector>

namespace tovrik {

// One list of unsigned indices per entry (per vertex, per polygon), stored as two flat arrays:
// where each list starts, and all lists one after another. It reads like a vector of vectors
// (`size`, `operator[]`, range-for over the lists and over one list) but a level of a million
// vertices holds a few arrays instead of a million small ones, which it would allocate at
// construction and free again at its destruction.
class ListTable
{
public:
    // One list, valid while the table is not rebuilt.
    class List
    {
    public:
        using value_type = unsigned int;
        using const_iterator = const unsigned int*;
        using iterator = const unsigned int*;

        List() = default;
        List(const unsigned int* begin, const unsigned int* end) : m_begin(begin), m_end(end) {}
        const unsigned int* begin() const { return m_begin; }
        const unsigned int* end() const { return m_end; }
        std::reverse_iterator<const unsigned int*> rbegin() const { return std::reverse_iterator<const unsigned int*>(m_end); }
        std::reverse_iterator<const unsigned int*> rend() const { return std::reverse_iterator<const unsigned int*>(m_begin); }
        size_t size() const { return static_cast<size_t>(m_end - m_begin); }
        bool empty() const { return m_begin == m_end; }
        unsigned int operator[](size_t k) const { return m_begin[k]; }
        unsigned int front() const { return *m_begin; }
        unsigned int back() const { return m_end[-1]; }
        operator std::vector<unsigned int>() const { return std::vector<unsigned int>(m_begin, m_end); }

    private:
        const unsigned int* m_begin = nullptr;
        const unsigned int* m_end = nullptr;
    };

    class const_iterator
    {
    public:
        const_iterator(const ListTable* table, size_t i) : m_table(table), m_i(i) {}
        List operator*() const { return (*m_table)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const ListTable* m_table;
        size_t m_i;
    };

    ListTable() = default;
    // The same lists as a vector of vectors.
    explicit ListTable(const std::vector<std::vector<unsigned int>>& lists);

    size_t size() const { return m_start.empty() ? 0 : m_start.size() - 1; }
    bool empty() const { return size() == 0; }
    List operator[](size_t i) const { return List(m_values.data() + m_start[i], m_values.data() + m_start[i + 1]); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // All lists' entries together.
    size_t totalSize() const { return m_values.size(); }
    void clear()
    {
        m_start.clear();
        m_values.clear();
    }

    // Filling: `start` holds size() + 1 ascending offsets into `values`.
    std::vector<unsigned int>& starts() { return m_start; }
    std::vector<unsigned int>& values() { return m_values; }
    const std::vector<unsigned int>& starts() const { return m_start; }
    const std::vector<unsigned int>& values() const { return m_values; }

    std::vector<std::vector<unsigned int>> toVectors() const;
    operator std::vector<std::vector<unsigned int>>() const { return toVectors(); }

private:
    std::vector<unsigned int> m_start;
    std::vector<unsigned int> m_values;
};

bool operator==(const ListTable& a, const ListTable& b);
bool operator==(const ListTable& a, const std::vector<std::vector<unsigned int>>& b);
inline bool operator==(const std::vector<std::vector<unsigned int>>& a, const ListTable& b) { return b == a; }
inline bool operator!=(const ListTable& a, const std::vector<std::vector<unsigned int>>& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const ListTable& table);

} // namespace tovrik
