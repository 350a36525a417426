// The document budget natively: every member of the scaling families ends
// drawn or refused as the budget decides (the cap on memory differs between
// 32-bit and 64-bit builds); nesting is refused past the library's depth
// while parsing; a budget is current for exactly as long as it lives, and a
// spent one stays spent.
#include <gtest/gtest.h>

#include <string>

#include "../common/scaling_families.h"
#include "raster/document_budget.h"
#include "raster/document_load.h"
#include "raster/fit.h"

namespace {

// Loads and renders into a 256 x 256 box, as a thumbnail, inside one budget.
bool Draws(const std::string& bytes) {
  const DocumentBudget budget;
  std::unique_ptr<lunasvg::Document> document = LoadGuardedDocument(bytes.data(), bytes.size());
  if (!document) return false;
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), 256, 256);
  return !RenderGuardedBitmap(*document, fitted.width, fitted.height).isNull();
}

std::string Nested(int depth) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  for (int i = 0; i < depth; ++i) text += "<g>";
  text += "<rect width='10' height='10'/>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text + "</svg>";
}

TEST(DocumentBudget, EveryFamilyMemberEndsAsTheBudgetDecides) {
  for (const ScalingFamily& family : ScalingFamilies()) {
    for (const int scale : kScales) {
      const int first = FirstRefusedScale(family);
      const bool refused = first > 0 && scale >= first;
      EXPECT_EQ(Draws(family.make(scale)), !refused) << family.name << " at " << scale << "x";
    }
  }
}

TEST(DocumentBudget, NestingIsRefusedPastTheLibrarysDepthWhileParsing) {
  // The root <svg> is one level; an empty element opens none.
  const struct {
    int groups;
    bool drawn;
  } cases[] = {{1, true}, {255, true}, {256, false}, {100000, false}};
  for (const auto& nesting : cases) {
    EXPECT_EQ(Draws(Nested(nesting.groups)), nesting.drawn) << nesting.groups << " groups";
  }
}

TEST(DocumentBudget, IsCurrentWhileItLivesAndStaysSpent) {
  EXPECT_EQ(plutovg_budget_current(), nullptr);
  EXPECT_TRUE(ChargeDocumentWork(kDocumentWorkUnits * 2)) << "nothing counted without a budget";
  {
    const DocumentBudget outer;
    {
      const DocumentBudget inner;
      EXPECT_EQ(plutovg_budget_current(), &inner.counts);
      EXPECT_TRUE(ChargeDocumentWork(kDocumentWorkUnits));
      EXPECT_FALSE(ChargeDocumentWork(1));
      EXPECT_FALSE(ChargeDocumentWork(0)) << "a spent budget stays spent";
    }
    EXPECT_EQ(plutovg_budget_current(), &outer.counts);
    EXPECT_TRUE(ChargeDocumentWork(kDocumentWorkUnits)) << "each document has its own budget";
  }
  EXPECT_EQ(plutovg_budget_current(), nullptr);
}

}  // namespace
