// The highway network reader: reads a network file into the node and link tables
// of the network state and writes the label, control and work files of the pass.
// Failures are fatal errors that leave RunStopped set.
#pragma once

#include <string>

#include "platform/text_reader.h"

namespace kez {

struct Context;

// Reads ctx.model.network.NetworkFile, which the run start has opened, and closes it.
void ReadNetworkFile(Context& ctx);
// Reads an opened file (closed afterwards).
void ReadNetworkFile(Context& ctx, TextReader& file);
// Opens and reads the file at `path`; a file that cannot be opened is the fatal
// error "Problem reading network file." naming it.
void ReadNetworkFile(Context& ctx, const std::string& path);

}  // namespace kez
