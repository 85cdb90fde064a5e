/*
 * Ties two boxes in neighbouring lines together so that they stand in the same slot number and
 * move as one. SetUp finds the partner, joins the looks of both and gives each half a link that
 * mirrors the other's. Later CanMove tells a line whether a half may advance, and after the step
 * FixPartnerIndex brings the other half level in its own line.
 */
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"

#include <fmt/format.h>

#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

void HideFirstChildRenderer(ContainerObject& box) {
    engine::Transform& t = box.transform();
    if (t.childCount() == 0) return;
    if (auto* r = t.GetChild(0)->gameObject().GetComponent<engine::Renderer>()) r->SetEnabled(false);
}

} // namespace

int ContainerCouple::myObjectIndex() const {
    return myLine ? myLine->IndexOf(myObject.Get()) : -1;
}

int ContainerCouple::otherObjectIndex() const {
    return otherLine ? otherLine->IndexOf(otherObject.Get()) : -1;
}

// Behind the front, each half needs an empty slot straight ahead in its own line: with both at
// slot 2, slot 1 must be empty in both lines.
bool ContainerCouple::CanMove() const {
    const ContainerLine* line = myLine.Get();
    const int index = myObjectIndex();
    if (!line || index < 0) return false;
    if (index == 0) return true;
    if (line->containerObjects[static_cast<size_t>(index - 1)]) return false;
    // A partner in front (or out of its line) has no slot ahead to check; the alignment keeps the
    // halves level, so this half waits.
    const ContainerLine* partnerLine = otherLine.Get();
    const int partnerFront = otherObjectIndex() - 1;
    if (!partnerLine || partnerFront < 0) return false;
    return !partnerLine->containerObjects[static_cast<size_t>(partnerFront)];
}

void ContainerCouple::FixPartnerIndex() {
    ContainerLine* partnerLine = otherLine.Get();
    ContainerObject* partner = otherObject.Get();
    const int m = myObjectIndex();
    if (!partnerLine || !partner || m < 0) return;
    // Already level: this also ends the calls back and forth between the two lines.
    if (otherObjectIndex() == m) return;
    auto& slots = partnerLine->containerObjects;
    if (slots[static_cast<size_t>(m)]) {
        partnerLine->FixPositions();
        // The compaction may have moved the partner itself, even into place.
        if (otherObjectIndex() == m) {
            partnerLine->UpdatePositions();
            return;
        }
        if (slots[static_cast<size_t>(m)]) {
            engine::Log::Error("Bottom Couple'da pozisyon esitleme hatasi!");
            return;
        }
    }
    // The partner's slot is read before the write below. Afterwards IndexOf could find the new
    // slot first, and clearing that one would drop the partner from the line.
    const int o = otherObjectIndex();
    slots[static_cast<size_t>(m)] = partner;
    if (o >= 0) slots[static_cast<size_t>(o)] = nullptr;
    partnerLine->UpdatePositions();
}

// Copies from this link, so SetUp must have filled in its fields first.
void ContainerCouple::CreateForPartner() {
    ContainerObject* partner = otherObject.Get();
    if (!partner) return;
    auto* mirror = partner->gameObject().AddComponent<ContainerCouple>();
    mirror->controller = controller;
    mirror->myObject = partner;
    mirror->otherObject = myObject;
    mirror->myLine = otherLine;
    mirror->otherLine = myLine;
    mirror->isLeft = false;
    partner->couple = mirror;
}

// ContainerObject runs this a frame after the box was placed, so that the next line of a new board
// has been filled by then.
bool ContainerCouple::SetUp(ContainerObject& leftHalf) {
    ContainerLine* line = leftHalf._line.Get();
    ContainerController* board = leftHalf._containerController.Get();
    const int lineIndex = board ? board->IndexOf(line) : -1;
    const int slot = line ? line->IndexOf(&leftHalf) : -1;
    ContainerLine* partnerLine = nullptr;
    if (board && lineIndex >= 0 && lineIndex + 1 < static_cast<int>(board->lines.size()))
        partnerLine = board->lines[static_cast<size_t>(lineIndex + 1)].Get();
    ContainerObject* partner =
        partnerLine && slot >= 0 ? partnerLine->containerObjects[static_cast<size_t>(slot)].Get() : nullptr;
    // A box that already has a link is refused, so that no box belongs to two couples.
    if (!partner || partner->couple || partner == &leftHalf) {
        engine::Log::Error(
            fmt::format("ContainerCouple: the couple in line {} slot {} has no partner in the next "
                        "line; it stays a single box.",
                        lineIndex, slot));
        return false;
    }

    leftHalf.IsCouple = true;
    auto* link = leftHalf.gameObject().AddComponent<ContainerCouple>();
    leftHalf.couple = link;
    link->controller = board;
    link->myLine = line;
    link->myObject = &leftHalf;
    link->isLeft = true;
    link->otherLine = partnerLine;
    link->otherObject = partner;

    if (link->isLeft) {
        if (leftHalf.coupleObject) leftHalf.coupleObject->SetActive(true);
        HideFirstChildRenderer(leftHalf);
        // Has to come before the partner's first child is moved away below, or GetChild(0) would
        // no longer be that child.
        HideFirstChildRenderer(*partner);
        partner->IsCouple = true;
        engine::Transform& partnerT = partner->transform();
        if (partnerT.childCount() > 0) {
            engine::Transform* body = partnerT.GetChild(0);
            body->SetParent(&leftHalf.transform(), true);
            engine::Vector3 p = body->localPosition();
            p.x = 2;
            body->SetLocalPosition(p);
        }
    }
    link->CreateForPartner();
    return true;
}
