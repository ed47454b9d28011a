// The intersection methods the delay driver dispatches to, as an overridable
// table: the signalized methods by the letter of Signalized94, the some-way
// methods by the letter of Someway94, the all-way method and the network pass of
// the signalized method that takes one. A fresh table holds the program's own;
// tests put recorders in its place. A letter without an entry calls no method.
#pragma once

#include <functional>
#include <map>

namespace kez {

struct DelayCall;

struct IntersectionMethods {
    // One method on the scratch record for one hour (0..23) of the call.
    using Method = std::function<void(DelayCall& call, int hour, bool freeFlow)>;

    // The program's own methods.
    IntersectionMethods();

    std::map<char, Method> Signalized;  // by Signalized94
    std::map<char, Method> SomeWay;     // by Someway94
    Method AllWay;
    // Pass 3 of every hour, over the signalized nodes, when Signalized94 is the
    // letter that takes a network pass.
    Method SignalNetworkPass;
};

// The Signalized94 letter whose method finishes in a network pass over all signals.
inline constexpr char kNetworkPassSignalMethod = '7';

}  // namespace kez
