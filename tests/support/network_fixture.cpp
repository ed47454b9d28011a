// Writing network files from a compact description, and a few ready-made networks.
#include "support/network_fixture.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "model/network/network_reader.h"

namespace kez::fixture {

namespace {

// Cuts s to width or pads it with spaces to exactly width characters: Pad("Scale", 30) is "Scale"
// followed by 25 spaces.
std::string Pad(const std::string& s, std::size_t width) {
    std::string out = s.substr(0, width);
    out.append(width - out.size(), ' ');
    return out;
}

// Builds the whole file in out_ in one pass, the version taken from the tag deciding each optional
// field; Text appends, so Network::Text makes a fresh Writer per call.
class Writer {
public:
    explicit Writer(const Network& net) : net_(net), version_(net.Version()) {}
    std::string Text();

private:
    void Line(const std::string& s) {
        out_ += s;
        out_ += "\r\n";
    }
    void Header();
    void Classes(const std::array<EntityClass, 11>& classes);
    // From version 6 flags are 1 or 0; older versions write TRUE or FALSE in five characters.
    std::string Flag(bool on) const {
        if (version_ >= 6) return on ? "1" : "0";
        return on ? " TRUE" : "FALSE";
    }

    const Network& net_;
    int version_;
    std::string out_;
};

void Writer::Header() {
    const std::size_t caption = version_ == 9 ? 40 : 30;
    const double values[10] = {net_.throughPenalty, net_.leftPenalty, net_.rightPenalty, net_.otherPenalty,
                               net_.scale,          net_.systemSpeed, net_.incomeOrAutos, net_.areaSize,
                               net_.startHour,      net_.endHour};
    static const char* const kCaptions[10] = {"Through penalty", "Left penalty",   "Right penalty", "Other penalty",
                                              "Scale",           "System speed",   "Income/Autos",  "Area size",
                                              "Start hour",      "End hour"};
    for (int i = 0; i < 10; ++i) {
        std::string line = Pad(kCaptions[i], caption) + Num(values[i]);
        if (i < 9) {
            const int count = i == 0 ? net_.headerExtraLines : 0;
            line += " units   " + std::to_string(count);
            Line(line);
            if (count > 0) {
                for (int k = 0; k <= count; ++k) Line("extra header line " + std::to_string(k));
            }
        } else {
            Line(line + " 0");
        }
    }
    // Versions from 6 add four extended values numbered 11 to 14, a start-time line and twenty
    // unused lines numbered 16 to 35.
    if (version_ < 6) return;
    const double extended[4] = {net_.baseHVProportion, net_.coefficientB, net_.lowryA, net_.lowryB};
    for (int i = 0; i < 4; ++i) Line(Pad("Extended value " + std::to_string(i + 11), caption) + Num(extended[i]) + " 0");
    // An empty startTime gives the R form with no time; otherwise the T form carries the time
    // padded to 10 characters.
    if (net_.startTime.empty()) {
        Line(Pad("Start time", caption) + " R 0 0");
    } else {
        Line(Pad("Start time", caption) + " T " + Pad(net_.startTime, 10) + " 0");
    }
    for (int i = 16; i <= 35; ++i) Line(Pad("Unused " + std::to_string(i), 30) + "0 0");
}

void Writer::Classes(const std::array<EntityClass, 11>& classes) {
    for (int i = 0; i <= 10; ++i) {
        const EntityClass& cls = classes[static_cast<std::size_t>(i)];
        // All eleven classes are written; an unnamed one is called "Type i" and has no attributes.
        std::string line = Pad(cls.name.empty() ? "Type " + std::to_string(i) : cls.name, 30);
        if (version_ == 9) line += Pad("CODE" + std::to_string(i), 10);
        line += "1 1 " + std::to_string(cls.attributes.size());
        Line(line);
        if (version_ >= 8) Line("class notes");
        for (const Attribute& a : cls.attributes) {
            // The sheet size is one less than the sheet lines: six lines give 5, none gives 0.
            const int n = a.sheet.empty() ? 0 : static_cast<int>(a.sheet.size()) - 1;
            std::string attr = Pad(a.name, 30);
            if (version_ == 9) attr += Pad("AC", 10);
            attr += std::to_string(n) + " ";
            if (version_ == 1) {
                attr += "unused08 0 ";
            } else {
                attr += std::string(1, a.kind) + " 0 ";
            }
            Line(attr + "Description of " + a.name);
            for (const std::string& s : a.sheet) {
                Line(Pad(s, 30) + "0 0 subset");
                if (version_ >= 6) Line("hint");
            }
        }
    }
}

std::string Writer::Text() {
    Line(net_.tag);
    Header();
    Classes(net_.nodeClasses);
    Classes(net_.linkClasses);
    Line("application notes");
    Line("END OF APPLICATION");
    // byNumber is filled while nodes are written, before any link, so link ends can take their
    // node's coordinates; a repeated number maps to the later node, and an unknown end is written
    // at (0, 0).
    std::map<int, const Node*> byNumber;
    for (const Node& n : net_.nodes) {
        byNumber[n.number] = &n;
        std::string line = Flag(true) + " " + std::to_string(n.x) + " " + std::to_string(n.y) + " 0 " +
                           std::to_string(n.number) + " " + std::to_string(n.type) + " " +
                           std::to_string(n.values.size());
        if (version_ >= 8) line += " " + std::to_string(n.longitude) + " " + std::to_string(n.latitude);
        Line(line);
        Line(n.label);
        for (const std::string& v : n.values) Line(v);
    }
    // The end-of-nodes record is seven zeros from version 6 and FALSE before it.
    Line(version_ >= 6 ? "0 0 0 0 0 0 0" : "FALSE");
    auto at = [&](int number) {
        const auto it = byNumber.find(number);
        return it == byNumber.end() ? std::pair<int, int>{0, 0} : std::pair<int, int>{it->second->x, it->second->y};
    };
    for (const Link& l : net_.links) {
        const auto [ax, ay] = at(l.a);
        const auto [bx, by] = at(l.b);
        std::string line = Flag(true) + " " + std::to_string(ax) + " " + std::to_string(ay) + " " +
                           std::to_string(bx) + " " + std::to_string(by) + " " + std::to_string(l.type) + " " +
                           std::to_string(l.a) + " " + std::to_string(l.b) + " " + std::to_string(l.values.size());
        if (version_ >= 6) line += " " + std::to_string(l.shapes.size());
        Line(line);
        Line(l.label);
        for (const std::string& v : l.values) Line(v);
        for (const ShapePoint& p : l.shapes) {
            std::string s = std::to_string(p.x) + " " + std::to_string(p.y);
            if (version_ >= 8) s += " " + std::to_string(p.longitude) + " " + std::to_string(p.latitude);
            Line(s);
        }
    }
    // With omitLinkEnd the text stops after the last link, with no end record and no polygons.
    if (net_.omitLinkEnd) return out_;
    Line(version_ >= 6 ? "0 0 0 0 0 0 0 0 0 0" : "FALSE");
    if (version_ < 4) return out_;
    Line("ZONE POLYGONS");
    Line("zone vertex count");
    Line("");
    for (const Polygon& p : net_.polygons) {
        // A polygon line holds the zone node, eight zeros and the vertex count, plus one more 0
        // from version 7.
        std::string line = std::to_string(p.zoneNode) + " 0 0 0 0 0 0 0 0 " + std::to_string(p.vertices.size());
        if (version_ >= 7) line += " 0";
        Line(line);
        for (const PolygonVertex& v : p.vertices) {
            std::string s = std::to_string(v.ref) + " " + std::to_string(v.x) + " " + std::to_string(v.y);
            // A ref below 1 marks a shape point, given by its link's ends a and b and its shape
            // index, then four zeros.
            if (v.ref < 1) {
                s += " " + std::to_string(v.a) + " " + std::to_string(v.b) + " " + std::to_string(v.shape) +
                     " 0 0 0 0";
            }
            Line(s);
        }
    }
    return out_;
}

}  // namespace

// "Vux 1.06" gives 6 and the bare "Vux 1.0" gives 1; any other tag, "Vux 1.02" included, counts as
// version 9.
int Network::Version() const {
    if (tag == "Vux 1.0") return 1;
    if (tag.size() == 8 && tag.compare(0, 7, "Vux 1.0") == 0 && tag[7] >= '3' && tag[7] <= '9') return tag[7] - '0';
    return 9;
}

std::string Network::Text() const { return Writer(*this).Text(); }

// Binary mode keeps the CR LF endings as written; failing to open or write throws runtime_error.
void Network::WriteTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << Text();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// to_chars with no format gives the shortest text that reads back as the same double: 2.5 becomes
// "2.5" and 100 becomes "100".
std::string Num(double x) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
    (void)ec;
    return std::string(buf, end);
}

std::vector<std::string> Values(std::initializer_list<double> numbers) {
    std::vector<std::string> out;
    for (const double x : numbers) out.push_back(Num(x));
    return out;
}

std::vector<Attribute> Attributes(int count, const std::string& prefix) {
    std::vector<Attribute> out;
    for (int k = 1; k <= count; ++k) out.push_back({prefix + " " + std::to_string(k), 'R', {}});
    return out;
}

// All 22 classes are reset first, so only these seven have names and attributes. Their counts
// match SmallNetwork's value lines: 6 for both zone kinds, 7 for intersections and externals, and
// 8, 10 and 5 for one-way, two-way and connector links.
void UsePlainClasses(Network& net) {
    for (auto& c : net.nodeClasses) c = EntityClass{};
    for (auto& c : net.linkClasses) c = EntityClass{};
    net.nodeClasses[1] = {"Intersection", Attributes(7, "Penalty")};
    net.nodeClasses[2] = {"Zone", Attributes(6, "Zone value")};
    net.nodeClasses[5] = {"External station", Attributes(7, "External value")};
    net.nodeClasses[6] = {"Zone kind two", Attributes(6, "Income")};
    net.linkClasses[1] = {"One-way", Attributes(8, "Link value")};
    net.linkClasses[2] = {"Two-way", Attributes(10, "Link value")};
    net.linkClasses[3] = {"Connector", Attributes(5, "Connector value")};
}

// Indices are 0-based, so attributes[10] is the 11th zone attribute and oneWay[14] the 15th link
// value. The one-way code's six sheet lines give sheet size 5.
void UseExtendedClasses(Network& net) {
    UsePlainClasses(net);
    net.nodeClasses[1] = {"Intersection", Attributes(14, "Signal value")};
    net.nodeClasses[2] = {"Zone", Attributes(12, "Zone value")};
    net.nodeClasses[2].attributes[10].name = "District number";
    net.nodeClasses[5] = {"External station", Attributes(19, "External value")};
    std::vector<Attribute> oneWay = Attributes(19, "Link value");
    oneWay[0] = {"Link code", 'C', {"Through", "Control", "Control 2", "Spare", "Functional Class", "Count"}};
    oneWay[14].name = "Capacity Change";
    net.linkClasses[1] = {"One-way", oneWay};
    std::vector<Attribute> twoWay = Attributes(31, "Link value");
    twoWay[0] = {"Link code", 'C', {}};
    net.linkClasses[2] = {"Two-way", twoWay};
    net.linkClasses[3] = {"Connector", Attributes(7, "Connector value")};
}

// Node 6 is type 4, which the plain classes leave without attributes, so its value list is empty.
Network SmallNetwork(const std::string& tag) {
    Network net;
    net.tag = tag;
    UsePlainClasses(net);
    net.scale = 100;
    net.systemSpeed = 30;
    //   zone 1 (node 1) at (0, 0); intersections 3..6 on a square; zone 2 (node 2); external 7.
    net.nodes = {
        {1, 0, 0, 2, Values({1, 2, 3, 4, 5, 2.5}), "Zone one", 10, 20},
        {2, 1000, 1000, 6, Values({1, 2, 3, 4, 5, 3.5}), "Zone two", 11, 21},
        {3, 100, 0, 1, Values({0.1, 0.2, 0.3, 0.4, 1, 0, 1}), "Main & First", 12, 22},
        {4, 500, 0, 1, Values({0, 0, 0, 0, 0, 0, 0}), "", 13, 23},
        {5, 500, 400, 1, Values({0, 0, 0, 0, 1, 0, 0}), "Main & Third", 14, 24},
        {6, 100, 400, 4, Values({}), "", 15, 25},
        {7, 2000, 0, 5, Values({100, 200, 300, 400, 500, 600, 700}), "East gate", 16, 26},
    };
    net.links = {
        {1, 3, 3, Values({0, 0, 0, 0, 0}), "", {}},
        {3, 4, 1, Values({42, 30, 0, 0, 0, 0, 0, 0}), "First St <T>", {{300, 0, 100, 200}}},
        {4, 5, 2, Values({11, 25, 1.5, 0, 0, 0, 0, 0, 0, 0}), "Main St <S>", {}},
        {5, 6, 2, Values({20, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "", {{300, 450, 1, 2}, {200, 450, 3, 4}}},
        {6, 3, 1, Values({33, 40, 2, 0, 0, 0, 0, 0}), "", {}},
        {5, 2, 3, Values({0, 0, 0, 0, 0}), "", {}},
        {4, 7, 2, Values({0, 50, 0, 0, 0, 0, 0, 0, 0, 0}), "To the gate", {}},
    };
    // Zone node 1's polygon passes node 3, shape point 0 of link 3–4 at (300, 0) with ref 0, then
    // node 1.
    net.polygons = {{1, {{3, 100, 0}, {0, 300, 0, 3, 4, 0}, {1, 0, 0}}}};
    return net;
}

// Members are built in declaration order, so folder comes from scratch and ctx gets host before
// these parameters are set.
Project::Project() {
    ctx.run.ProjectFolder = folder;
    ctx.params.ActualSpeedMultiplier = 1;
    ctx.params.FreeSpeedMultiplier = 1;
    ctx.params.Model = 'E';
    ctx.params.ValTimeLU = 10;
    ctx.params.AutoCostRate = 0;
    ctx.params.DoLandUse = 'Y';
    ctx.params.Select = 'Y';
    ctx.params.LinksInclude = 'B';
    ctx.params.AllowClass.fill('Y');
    ctx.params.ClassList.fill('-');
    ctx.params.ClassDynamicPaths.fill('Y');
    ctx.params.EquilibriumIter = 0;
    ctx.run.RemainingPasses = 0;
}

void Project::Read(const Network& net, const std::string& file) { ReadText(net.Text(), file); }

// The inner scope closes the stream and flushes the text before ReadNetworkFile opens the same
// file.
void Project::ReadText(const std::string& text, const std::string& file) {
    {
        std::ofstream out(folder + file, std::ios::binary);
        out << text;
    }
    ReadNetworkFile(ctx, folder + file);
}

// A missing file reads as an empty string; Has tells it apart from an empty file.
std::string Project::FileText(const std::string& name) const {
    std::ifstream in(folder + name, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Project::Has(const std::string& name) const { return std::filesystem::exists(folder + name); }

std::string Project::LastBox() const { return host.messageBoxes.empty() ? std::string() : host.messageBoxes.back().text; }

}  // namespace kez::fixture
