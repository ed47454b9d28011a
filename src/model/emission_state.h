// The emission-factor tables loaded with the parameters and the totals that the
// writers of loaded networks accumulate from them, with the vehicle distance by class.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace kez {

inline constexpr int kPollutants = 10;
inline constexpr int kVehicleClasses = 10;
inline constexpr int kFacilityClasses = 14;
inline constexpr int kHighestTableSpeed = 150;

struct EmissionState {
    static constexpr std::size_t kTableSize = static_cast<std::size_t>(kPollutants + 1) * (kHighestTableSpeed + 1);
    // Rates per unit of distance and vehicle of the tables read, one block of
    // [pollutant 1..10][speed 0..150] each, in the order they were read; a project
    // has a few of the 140 tables, and only those take room.
    std::vector<double> Rates;
    // [facility][class]: the table's block in Rates, -1 without a table.
    std::array<std::array<int, kVehicleClasses + 1>, kFacilityClasses> RateBlock = NoBlocks();
    // The rate; 0 where no table was read.
    double Rate(int pollutant, int speed, int facility, int vehicleClass) const {
        const int block = RateBlock[static_cast<std::size_t>(facility)][static_cast<std::size_t>(vehicleClass)];
        if (block < 0) return 0;
        return Rates[static_cast<std::size_t>(block) * kTableSize +
                     static_cast<std::size_t>(pollutant) * (kHighestTableSpeed + 1) + static_cast<std::size_t>(speed)];
    }
    // The block of (facility, class), made with every rate 0 when it has none.
    double* TableRates(int facility, int vehicleClass) {
        int& block = RateBlock[static_cast<std::size_t>(facility)][static_cast<std::size_t>(vehicleClass)];
        if (block < 0) {
            block = static_cast<int>(Rates.size() / kTableSize);
            Rates.resize(Rates.size() + kTableSize, 0.0);
        }
        return Rates.data() + static_cast<std::size_t>(block) * kTableSize;
    }
    static constexpr std::array<std::array<int, kVehicleClasses + 1>, kFacilityClasses> NoBlocks() {
        std::array<std::array<int, kVehicleClasses + 1>, kFacilityClasses> none{};
        for (auto& row : none) row.fill(-1);
        return none;
    }
    // Lines read from the table of [facility][class] minus 1; -1 without a table.
    std::array<std::array<int, kVehicleClasses + 1>, kFacilityClasses> HighestSpeed{};
    // [pollutant][class]: some rate of the pollutant and class is above 0.
    std::array<std::array<bool, kVehicleClasses + 1>, kPollutants + 1> PollutantInUse{};
    // [pollutant][class]: emissions of the loaded network being written.
    std::array<std::array<double, kVehicleClasses + 1>, kPollutants + 1> Emissions{};
    // Vehicle distance of each class on streets and on connectors (filled by the loading).
    std::array<double, kVehicleClasses + 1> ClassStreetVDT{}, ClassConnectorVDT{};
};

}  // namespace kez
