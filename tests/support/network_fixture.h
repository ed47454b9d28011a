// Test fixture writer for network files: a compact description of a network (header
// values, entity classes, nodes, links with shape points, zone polygons, labels)
// written out as a valid network file of any version, so that tests build small
// networks without hand-typed fixed-width text.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct Attribute {
    std::string name;
    char kind = 'R';
    // Sheet line names; a sheet of n + 1 lines gives the attribute the sheet size n.
    std::vector<std::string> sheet;
};

struct EntityClass {
    std::string name;
    std::vector<Attribute> attributes;
};

struct Node {
    int number = 0;
    int x = 0;
    int y = 0;
    int type = 1;
    std::vector<std::string> values;  // one value line each (a number or an 8-character code)
    std::string label;
    int longitude = 0;
    int latitude = 0;
};

struct ShapePoint {
    int x = 0;
    int y = 0;
    int longitude = 0;
    int latitude = 0;
};

struct Link {
    int a = 0;
    int b = 0;
    int type = 1;
    std::vector<std::string> values;  // value 1 is the link code
    std::string label;
    std::vector<ShapePoint> shapes;
};

// A polygon vertex at node `ref` (ref >= 1) or at shape point `shape` of the link a-b.
struct PolygonVertex {
    int ref = 0;
    int x = 0;
    int y = 0;
    int a = 0;
    int b = 0;
    int shape = 0;
};

struct Polygon {
    int zoneNode = 0;
    std::vector<PolygonVertex> vertices;
};

struct Network {
    std::string tag = "Vux 1.09";
    // Header lines 1-10.
    double throughPenalty = 0;
    double leftPenalty = 0;
    double rightPenalty = 0;
    double otherPenalty = 0;
    double scale = 1;
    double systemSpeed = 30;
    double incomeOrAutos = 0;
    double areaSize = 1;
    double startHour = 7;
    double endHour = 9;
    int headerExtraLines = 0;  // count field of header line 1 (that many + 1 lines follow)
    // Header lines 11-15 (versions 1.06 and later).
    double baseHVProportion = 0;
    double coefficientB = 0;
    double lowryA = 0;
    double lowryB = 0;
    std::string startTime;  // "hh:mm:ss" on line 15, or empty for a plain real
    std::array<EntityClass, 11> nodeClasses{};
    std::array<EntityClass, 11> linkClasses{};
    std::vector<Node> nodes;
    std::vector<Link> links;
    std::vector<Polygon> polygons;
    // Stop the file after the last link record (no FALSE record, no polygon section).
    bool omitLinkEnd = false;

    int Version() const;
    // The file's text (CR LF line ends).
    std::string Text() const;
    // Write it to `path`.
    void WriteTo(const std::string& path) const;
};

// Value lines of numbers.
std::vector<std::string> Values(std::initializer_list<double> numbers);
// A number as a value line (shortest form that reads back exactly).
std::string Num(double x);
// `count` real attributes named "<prefix> k" (k = 1..count).
std::vector<Attribute> Attributes(int count, const std::string& prefix = "Value");

// Entity classes of a plain network: few attributes, numeric link codes.
void UsePlainClasses(Network& net);
// Entity classes of an extended network: link type 2 with 31 attributes (extended
// link class), link type 1 with 19 attributes and "Capacity Change" at 15, text link
// codes with a "Functional Class" sheet line; node type 5 with 19 attributes (wide
// external layout), node type 2 with an 11th attribute "District".
void UseExtendedClasses(Network& net);

// A small network of any version: 2 centroids, an external station, 4 intersections,
// one-way and two-way links, a connector, shape points and one zone polygon. Plain classes.
Network SmallNetwork(const std::string& tag);

// A scratch project folder (removed when the test ends) with a fresh context whose
// parameters let a network read (speed multiplier 1, every class allowed, first
// pass); the network read writes its files into the folder.
class Project {
public:
    Project();
    ScratchFolder scratch;
    std::string folder = scratch.Folder();  // ends with '/'
    RecordingHost host;
    Context ctx{host};

    // Write `net` as "<file>" in the folder and read it with ReadNetworkFile.
    void Read(const Network& net, const std::string& file = "Net.dta");
    void ReadText(const std::string& text, const std::string& file = "Net.dta");
    // The content of a file of the folder ("" when missing) and whether it exists.
    std::string FileText(const std::string& name) const;
    bool Has(const std::string& name) const;
    // The text of the last message box, "" when none.
    std::string LastBox() const;
};

}  // namespace kez::fixture
