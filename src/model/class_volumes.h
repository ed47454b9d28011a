// The link volumes the loading of a pass produces and the steps after it read: per
// vehicle class and time interval, one vector of vehicles per link direction.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace kez {

// The volumes of one link direction: element l for link l (1..LinkCount), element 0 unused.
using LinkVolumes = std::vector<double>;

// The volumes of one class: A to B (0) and B to A (1).
using DirectedLinkVolumes = std::array<LinkVolumes, 2>;

// One direction's link volumes per class 1..10 and interval 1..255, each LinkCount + 1
// values, empty where the pass takes none (a class not in use, an interval past the
// run's). table[c][n] is the first value of class c's volumes at interval n, or
// nullptr when they are empty, for the loops over links that read and add through it.
class ClassVolumeBlocks {
public:
    static constexpr std::size_t kClasses = 11;     // [1..10]
    static constexpr std::size_t kIntervals = 256;  // [1..255]
    // A class's intervals: none until the class takes volumes, then kIntervals.
    using Row = std::vector<LinkVolumes>;

    // The volumes of one class, by interval.
    template <class Volumes, class Value>
    class Slots {
    public:
        explicit Slots(Volumes& row) : row_(row) {}
        Value* operator[](std::size_t interval) const {
            if (interval >= row_.size() || row_[interval].empty()) return nullptr;
            return row_[interval].data();
        }
        static constexpr std::size_t size() { return kIntervals; }

    private:
        Volumes& row_;
    };

    Slots<Row, double> operator[](std::size_t vehicleClass) { return Slots<Row, double>(table_[vehicleClass]); }
    Slots<const Row, const double> operator[](std::size_t vehicleClass) const {
        return Slots<const Row, const double>(table_[vehicleClass]);
    }
    static constexpr std::size_t size() { return kClasses; }

    // Class c's volumes at interval n become `size` zeros; they are returned for filling.
    LinkVolumes& Take(std::size_t vehicleClass, std::size_t interval, std::size_t size) {
        Row& row = table_[vehicleClass];
        if (row.empty()) row.resize(kIntervals);
        LinkVolumes& v = row[interval];
        v.assign(size, 0.0);
        return v;
    }
    // True when some class holds volumes at some interval.
    bool Holds() const {
        for (const Row& row : table_) {
            for (const LinkVolumes& v : row) {
                if (!v.empty()) return true;
            }
        }
        return false;
    }
    // Every class and interval gives its volumes back (the memory too).
    void Release() {
        for (Row& row : table_) Row().swap(row);
    }

private:
    std::array<Row, kClasses> table_{};
};

}  // namespace kez
