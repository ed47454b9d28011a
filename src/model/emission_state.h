// The emission-factor tables loaded with the parameters and the totals that the
// writers of loaded networks accumulate from them, with the vehicle distance by class.
#pragma once

#include <array>
#include <vector>

namespace kez {

inline constexpr int kPollutants = 10;
inline constexpr int kVehicleClasses = 10;
inline constexpr int kFacilityClasses = 14;
inline constexpr int kHighestTableSpeed = 150;

struct EmissionState {
    // Rates per unit of distance and vehicle, [pollutant 1..10][speed 0..150][facility 0..13][class 1..10].
    std::vector<double> Rates;
    double& Rate(int pollutant, int speed, int facility, int vehicleClass) {
        return Rates[((static_cast<std::size_t>(pollutant) * (kHighestTableSpeed + 1) + static_cast<std::size_t>(speed)) *
                          kFacilityClasses +
                      static_cast<std::size_t>(facility)) *
                         (kVehicleClasses + 1) +
                     static_cast<std::size_t>(vehicleClass)];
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
