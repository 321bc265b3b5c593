/*
 * Describes the catalogue's types to the content registry, pairing a field name with the member
 * that holds its value. Components go in through add, and the plain structs they or the layout
 * asset contain through addStruct. Each item struct is registered ahead of the type that lists it.
 */
#include "game/catalogue/register.h"

#include "engine/content/registry.h"
#include "game/catalogue/level_data.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/vehicle_table.h"

namespace game {

void registerCatalogueComponents(engine::ComponentRegistry& r) {
    // A level's global number has no field, because it is the item's position in
    // LevelTable::items.
    r.addStruct<LevelTableItem>("LevelTableItem", [](engine::FieldList<LevelTableItem>& f) {
        f.field("levelIndex", &LevelTableItem::levelIndex);
        f.field("localLevel", &LevelTableItem::localLevel);
    });
    r.add<LevelTable>("LevelTable", [](engine::FieldList<LevelTable>& f) {
        f.field("levelNames", &LevelTable::levelNames);
        f.field("items", &LevelTable::items);
    });
    // The truck index is likewise the position in the list, so reordering the entries changes
    // which truck a stored index means.
    r.addStruct<VehicleInfoItem>("VehicleInfoItem", [](engine::FieldList<VehicleInfoItem>& f) {
        f.field("prefab", &VehicleInfoItem::prefab);
        f.field("price", &VehicleInfoItem::price);
    });
    r.add<VehicleTable>("VehicleTable", [](engine::FieldList<VehicleTable>& f) {
        f.field("vehicleInfoItems", &VehicleTable::vehicleInfoItems);
    });
    // Truck, target and box each have a position, rotation and scale, but only the box names a
    // template.
    r.addStruct<LevelDataItem>("LevelDataItem", [](engine::FieldList<LevelDataItem>& f) {
        f.field("name", &LevelDataItem::name);
        f.field("car_pos", &LevelDataItem::car_pos);
        f.field("car_rot", &LevelDataItem::car_rot);
        f.field("car_scale", &LevelDataItem::car_scale);
        f.field("target_pos", &LevelDataItem::target_pos);
        f.field("target_rot", &LevelDataItem::target_rot);
        f.field("target_scale", &LevelDataItem::target_scale);
        f.field("box_pos", &LevelDataItem::box_pos);
        f.field("box_rot", &LevelDataItem::box_rot);
        f.field("box_scale", &LevelDataItem::box_scale);
        f.field("box_prefab", &LevelDataItem::box_prefab);
    });
    r.addStruct<LevelData>("LevelData", [](engine::FieldList<LevelData>& f) { f.field("levels", &LevelData::levels); });
}

}  // namespace game
