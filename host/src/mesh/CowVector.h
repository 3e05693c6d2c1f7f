#pragma once
// A vector whose copies share one storage until one of them is written: mesh geometry is copied
// at every deformer and shape along a chain, and most copies only read it.
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace hostimpl {

// Large storages whose last owner let them go, kept for writers that replace every element: a
// deformer's output points are written every evaluation while the shape still holds the last
// ones, and a fresh storage would be filled twice (constructed, then written). At most two are
// kept; the pool is never destroyed, so storages released during exit still find it.
template <class Vector>
class SpareStorage
{
public:
    static std::shared_ptr<Vector> take(size_t size)
    {
        if (size * sizeof(typename Vector::value_type) < kMinBytes) return std::make_shared<Vector>(size);
        std::unique_ptr<Vector> storage;
        {
            Pool& p = pool();
            std::lock_guard<std::mutex> lock(p.mutex);
            for (auto it = p.spares.begin(); it != p.spares.end(); ++it)
                if ((*it)->size() == size)
                {
                    storage = std::move(*it);
                    p.spares.erase(it);
                    break;
                }
        }
        if (!storage) storage = std::make_unique<Vector>(size);
        return std::shared_ptr<Vector>(storage.release(), [](Vector* v) { give(v); });
    }

private:
    static constexpr size_t kMinBytes = size_t(1) << 20;
    struct Pool
    {
        std::mutex mutex;
        std::deque<std::unique_ptr<Vector>> spares;
    };
    static Pool& pool()
    {
        static Pool* p = new Pool;
        return *p;
    }
    static void give(Vector* v)
    {
        std::unique_ptr<Vector> storage(v), dropped;
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.spares.size() == 2)
        {
            dropped = std::move(p.spares.front());
            p.spares.pop_front();
        }
        p.spares.push_back(std::move(storage));
    }
};

template <class T>
class CowVector
{
public:
    using Vector = std::vector<T>;
    using value_type = T;
    using size_type = typename Vector::size_type;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;
    using reference = T&;
    using const_reference = const T&;

    CowVector() : m_data(std::make_shared<Vector>()) {}
    CowVector(std::initializer_list<T> values) : m_data(std::make_shared<Vector>(values)) {}
    explicit CowVector(size_type count, const T& value = T()) : m_data(std::make_shared<Vector>(count, value)) {}
    CowVector(const Vector& values) : m_data(std::make_shared<Vector>(values)) {}
    CowVector(Vector&& values) : m_data(std::make_shared<Vector>(std::move(values))) {}
    template <class It>
    CowVector(It first, It last) : m_data(std::make_shared<Vector>(first, last))
    {
    }
    CowVector(const CowVector&) = default;
    // The moved-from vector gets new empty storage, because a null m_data would crash its next
    // size() or begin().
    CowVector(CowVector&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data = std::make_shared<Vector>(); }
    CowVector& operator=(const CowVector&) = default;
    CowVector& operator=(CowVector&& other) noexcept
    {
        // Swapping leaves other with this vector's former storage, so both stay usable.
        m_data.swap(other.m_data);
        return *this;
    }
    CowVector& operator=(const Vector& values)
    {
        m_data = std::make_shared<Vector>(values);
        return *this;
    }
    CowVector& operator=(std::initializer_list<T> values)
    {
        m_data = std::make_shared<Vector>(values);
        return *this;
    }
    CowVector& operator=(Vector&& values)
    {
        m_data = std::make_shared<Vector>(std::move(values));
        return *this;
    }

    // Reading never copies.
    const Vector& get() const { return *m_data; }
    operator const Vector&() const { return *m_data; }
    size_type size() const { return m_data->size(); }
    bool empty() const { return m_data->empty(); }
    const T& operator[](size_type i) const { return (*m_data)[i]; }
    const T& at(size_type i) const { return m_data->at(i); }
    const T& front() const { return m_data->front(); }
    const T& back() const { return m_data->back(); }
    const T* data() const { return m_data->data(); }
    const_iterator begin() const { return m_data->cbegin(); }
    const_iterator end() const { return m_data->cend(); }
    const_iterator cbegin() const { return m_data->cbegin(); }
    const_iterator cend() const { return m_data->cend(); }
    // Shared storage is equal by definition, so the element comparison runs only for separate
    // storage.
    bool operator==(const CowVector& other) const { return m_data == other.m_data || *m_data == *other.m_data; }
    bool operator!=(const CowVector& other) const { return !(*this == other); }
    // True while this and other still share their storage (no write since the copy).
    bool sharesWith(const CowVector& other) const { return m_data == other.m_data; }

    // Writing (and any access through a non-const object) first makes the storage this copy's own.
    Vector& mut()
    {
        if (m_data.use_count() > 1) m_data = std::make_shared<Vector>(*m_data);
        return *m_data;
    }
    // For a writer about to replace every element: storage shared with another copy is left to
    // it, and this copy gets storage of the same size whose elements are unspecified (a spare
    // one, or new), not a copy.
    Vector& overwrite()
    {
        if (m_data.use_count() > 1) m_data = SpareStorage<Vector>::take(m_data->size());
        return *m_data;
    }
    T& operator[](size_type i) { return mut()[i]; }
    T& at(size_type i) { return mut().at(i); }
    T& front() { return mut().front(); }
    T& back() { return mut().back(); }
    T* data() { return mut().data(); }
    iterator begin() { return mut().begin(); }
    iterator end() { return mut().end(); }
    void resize(size_type n) { mut().resize(n); }
    void resize(size_type n, const T& value) { mut().resize(n, value); }
    void reserve(size_type n) { mut().reserve(n); }
    void clear() { m_data = std::make_shared<Vector>(); }
    void push_back(const T& value) { mut().push_back(value); }
    void push_back(T&& value) { mut().push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        return mut().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { mut().pop_back(); }
    template <class... Args>
    void assign(Args&&... args)
    {
        mut().assign(std::forward<Args>(args)...);
    }
    iterator insert(const_iterator pos, std::initializer_list<T> values) { return mut().insert(pos, values); }
    template <class... Args>
    iterator insert(Args&&... args)
    {
        return mut().insert(std::forward<Args>(args)...);
    }
    template <class... Args>
    iterator erase(Args&&... args)
    {
        return mut().erase(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<Vector> m_data;
};

template <class T>
bool operator==(const std::vector<T>& a, const CowVector<T>& b)
{
    return a == b.get();
}
template <class T>
bool operator==(const CowVector<T>& a, const std::vector<T>& b)
{
    return a.get() == b;
}

} // namespace hostimpl
