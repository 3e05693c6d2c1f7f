/*
 * Flattens nested vectors into one offset array and one value array, expands them back, and
 * compares and prints tables list by list through the same size and index access.
 */
#include "Mesh/ListTable.h"

#include <algorithm>

namespace tovrik {

ListTable::ListTable(const std::vector<std::vector<unsigned int>>& lists)
{
    // The extra entry closes the last list: sizes 2, 0 and 3 give starts 0, 2, 2, 5, and no lists
    // give a single 0.
    m_start.resize(lists.size() + 1);
    size_t total = 0;
    for (size_t i = 0; i < lists.size(); ++i)
    {
        m_start[i] = static_cast<unsigned int>(total);
        total += lists[i].size();
    }
    m_start.back() = static_cast<unsigned int>(total);
    m_values.reserve(total);
    for (const auto& list : lists) m_values.insert(m_values.end(), list.begin(), list.end());
}

std::vector<std::vector<unsigned int>> ListTable::toVectors() const
{
    std::vector<std::vector<unsigned int>> lists(size());
    for (size_t i = 0; i < lists.size(); ++i) lists[i] = (*this)[i];
    return lists;
}

namespace {
template <class Lists>
bool sameLists(const ListTable& a, const Lists& b)
{
    // Sizes are compared, not offset arrays, so a default-built table equals one built from no
    // lists.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() || !std::equal(a[i].begin(), a[i].end(), b[i].begin())) return false;
    return true;
}
} // namespace

bool operator==(const ListTable& a, const ListTable& b) { return sameLists(a, b); }

bool operator==(const ListTable& a, const std::vector<std::vector<unsigned int>>& b) { return sameLists(a, b); }

std::ostream& operator<<(std::ostream& os, const ListTable& table)
{
    os << "{";
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Lists (1, 2) and () print as {{1, 2}, {}}.
        os << (i ? ", {" : "{");
        const ListTable::List list = table[i];
        for (size_t k = 0; k < list.size(); ++k) os << (k ? ", " : "") << list[k];
        os << "}";
    }
    return os << "}";
}

} // namespace tovrik
