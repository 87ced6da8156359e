#include "graphics/Scene.h"

namespace qv {

void Scene::AddLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const ScenePen& pen,
                    const char* role) {
    SceneItem item;
    item.Kind = ItemKind::Line;
    item.Points = {{x1, y1}, {x2, y2}};
    item.Pen = pen;
    item.Role = role;
    Items.push_back(std::move(item));
}

ScenePen MakePen(std::int32_t color, std::int32_t width, std::uint8_t style) {
    return {color, width > 1 ? width : 1, style <= 4 ? style : kPenSolid};
}

void Scene::AddPolyline(std::vector<ScenePoint> points, const ScenePen& pen, const char* role) {
    SceneItem item;
    item.Kind = ItemKind::Polyline;
    item.Points = std::move(points);
    item.Pen = pen;
    item.Role = role;
    Items.push_back(std::move(item));
}

void Scene::AddFrameOutline(const TRect& box, const ScenePen& pen) {
    AddPolyline({{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom}, {box.Left, box.Bottom},
                 {box.Left, box.Top}},
                pen, "frame");
}

void Scene::AddClip(const TRect& box) {
    SceneItem item;
    item.Kind = ItemKind::Clip;
    item.Box = box;
    item.Role = "clip";
    Items.push_back(std::move(item));
}

void Scene::AddUnclip() {
    SceneItem item;
    item.Kind = ItemKind::Unclip;
    Items.push_back(std::move(item));
}

void Scene::AddRect(const TRect& box, const ScenePen& pen, const SceneBrush& brush, const char* role) {
    SceneItem item;
    item.Kind = ItemKind::Rectangle;
    item.Box = box;
    item.Pen = pen;
    item.Brush = brush;
    item.Role = role;
    Items.push_back(std::move(item));
}

void Scene::AddText(const std::string& text, std::int32_t x, std::int32_t y, TextAnchor anchor,
                    const SceneFont& font, const char* role) {
    SceneItem item;
    item.Kind = ItemKind::Text;
    item.Points = {{x, y}};
    item.Text = text;
    item.Font = font;
    item.Anchor = anchor;
    item.Role = role;
    Items.push_back(std::move(item));
}

std::vector<const SceneItem*> Scene::WithRole(const std::string& role) const {
    std::vector<const SceneItem*> out;
    for (const SceneItem& item : Items)
        if (item.Role == role) out.push_back(&item);
    return out;
}

}  // namespace qv
