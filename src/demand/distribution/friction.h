// Friction factors of the gravity model: per parameter set a table of factors by
// whole minute of time and trip purpose, from a function of time (exponential,
// power, combined) or from the user's table file of the set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

struct Context;
class FieldFindings;
class TextReader;

// Factors of one parameter set, laid out purpose by purpose so that the gravity
// row walks one contiguous column: F(t, p) for t = 0..MaxTime, p = 1..8.
class FrictionFactorTable {
public:
    void Reset(int maxTime) {
        maxTime_ = maxTime;
        cells_.assign(static_cast<std::size_t>(maxTime + 1) * 9, 0.0);
    }
    int MaxTime() const { return maxTime_; }
    bool Empty() const { return cells_.empty(); }
    double& operator()(int t, int p) { return cells_[Index(t, p)]; }
    double operator()(int t, int p) const { return cells_[Index(t, p)]; }
    // The factors of purpose p, indexed by minute.
    const double* Column(int p) const { return cells_.data() + Index(0, p); }

private:
    std::size_t Index(int t, int p) const {
        return static_cast<std::size_t>(p) * static_cast<std::size_t>(maxTime_ + 1) + static_cast<std::size_t>(t);
    }
    int maxTime_ = -1;
    std::vector<double> cells_;
};

// The factor of one minute t >= 1 by the function `model` ('E', 'P', 'C') with
// the set's beta and alpha: a term whose magnitude reaches 80 gives 0.
double FrictionFunction(char model, int t, double beta, double alpha);

// The name of the friction file of set 1..10: "Frictn" + '1'..'9' or 'A' + ".txt".
std::string FrictionFileName(int set);

// Fill `table` (rows 0..maxTime) for parameter set `set`. With the model 'F' the
// project folder's friction file of the set is read ("Friction.txt" stands in
// for set 1 only); a file that cannot be opened or a number that cannot be read
// ends the run with message 93 and false. Rows the file does not reach are 0.
bool ComputeFrictionFactors(Context& ctx, int set, int maxTime, FrictionFactorTable& table);

// The lines of a friction file into `table`: up to 8 numbers a line into
// purposes 1..8 of rows 0, 1, ...; an empty cell between two TABs reads 0, and
// a line that holds no value before a later row is a row of zeros, both noted
// in `findings`. False at a cell that holds no number: its line
// (1-based) goes to `badLine`, its place and cause to `why` ("field 2: "3O" is
// not a number").
bool ReadFrictionText(TextReader& in, FrictionFactorTable& table, FieldFindings& findings, int& badLine,
                      std::string& why);

}  // namespace kez
