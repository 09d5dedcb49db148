// Writes the hero's sword, bow and gun.
#include "tests/support/weapon_models.h"

#include "tests/support/image_builder.h"
#include "tests/support/scene_builder.h"

namespace kalder_test {

namespace {

ObjectSpec Part(const std::string &name, int parent, const Vec3 &position, const Vec3 &centre, const Vec3 &half,
                const std::string &material)
{
    return MeshObject(name, parent, position, BoxMesh(centre, half), 1, material);
}

} // namespace

std::string WeaponFileName(Weapon weapon)
{
    switch (weapon) {
    case Weapon::Sword: return "epee.3dc";
    case Weapon::Bow: return "Arc.3dc";
    default: return "Gun.3dc";
    }
}

std::vector<ObjectSpec> WeaponObjects(Weapon weapon)
{
    // The hand nodes they hang from run along their x from the shoulder down to the fist, their -y
    // forward (the demo hero's). The game holds the sword and the bow at (92, 7, -12) in the hand, in
    // the fist: their models are drawn around their grip, so that they grow into the fist and shrink
    // back into it. The gun, held at (3, 7, -27) by the shoulder and never scaled, is drawn from there
    // down to the fist.
    switch (weapon) {
    case Weapon::Sword:
        // The hilt just past the fist, across the hand; the blade on down along the arm's line, 120
        // long, broad side forward.
        return {Part("EPEE", -1, {0, 0, 0}, {96, 0, 0}, {60, 3, 8}, "BLADE"),
                Part("GARDE", 0, {0, 0, 0}, {32, 0, 0}, {4, 6, 24}, "HILT")};
    case Weapon::Bow:
        // Carried across the body in the fist, the limbs out to either side.
        return {Part("ARC", -1, {0, 0, 0}, {10, -8, 0}, {8, 8, 14}, "GRIP"),
                Part("BRANCHE1", 0, {0, 0, 0}, {10, -14, -50}, {5, 5, 40}, "LIMB"),
                Part("BRANCHE2", 0, {0, 0, 0}, {10, -14, 50}, {5, 5, 40}, "LIMB")};
    default:
        // Its grip in the fist, 118 down the arm, the barrel pointing forward below it.
        return {Part("GUN", -1, {0, 0, 0}, {115, -29, 27}, {7, 22, 7}, "GUNMETAL")};
    }
}

std::vector<MaterialSpec> WeaponMaterials(Weapon weapon)
{
    switch (weapon) {
    // Colours found nowhere else on the demo level: a red blade with a yellow hilt, a brown bow with
    // orange limbs, a magenta gun.
    case Weapon::Sword: return {{"BLADE", "", 0xF800}, {"HILT", "", 0xFFE0}};
    case Weapon::Bow: return {{"GRIP", "", 0x8A22}, {"LIMB", "", 0xFC00}};
    default: return {{"GUNMETAL", "", 0xF81F}};
    }
}

NamedFile WeaponModel(Weapon weapon, bool damaged)
{
    ImageBuilder b = HierarchyImage(WeaponObjects(weapon), WeaponMaterials(weapon));
    if (damaged) {
        b.TruncateAt(40);
    }
    return {WeaponFileName(weapon), b.Finish().bytes};
}

std::vector<NamedFile> WeaponModels()
{
    return {WeaponModel(Weapon::Sword), WeaponModel(Weapon::Bow), WeaponModel(Weapon::Gun)};
}

NamedFile ThrownModel(bool damaged)
{
    // Corners: +x, -x, up (-y), down (+y), +z, -z.
    const std::vector<Vec3> corners = {{24, 0, 0}, {-24, 0, 0}, {0, -24, 0}, {0, 24, 0}, {0, 0, 24}, {0, 0, -24}};
    ObjectSpec upper;
    upper.name = "GR01";
    upper.material = "BOLT";
    upper.vertices = corners;
    upper.faces = {{2, 0, 4}, {2, 4, 1}, {2, 1, 5}, {2, 5, 0}};
    ObjectSpec lower = upper;
    lower.name = "GR01B";
    lower.parent = 0;
    lower.material = "BOLTCORE";
    lower.faces = {{3, 4, 0}, {3, 1, 4}, {3, 5, 1}, {3, 0, 5}};
    ImageBuilder b = HierarchyImage({upper, lower}, {{"BOLT", "", 0xFFE0}, {"BOLTCORE", "", 0xFFFF}});
    if (damaged) {
        b.TruncateAt(40);
    }
    return {"gr01.3dc", b.Finish().bytes};
}

NamedFile WeaponModelOfVertices(int32_t vertices)
{
    // A fan of flat triangles along the blade: vertex i at x = i, alternately above and below.
    ObjectSpec o;
    o.name = "EPEE";
    o.material = "BLADE";
    o.type = 1;
    for (int32_t i = 0; i < vertices; i++) {
        o.vertices.push_back({i % 120, (i & 1) ? 6 : -6, (i / 120) % 8});
    }
    for (int32_t i = 0; i + 2 < vertices; i += 3) {
        o.faces.push_back({i, i + 1, i + 2});
    }
    return {"epee.3dc", HierarchyImage({o}, WeaponMaterials(Weapon::Sword)).Finish().bytes};
}

} // namespace kalder_test
