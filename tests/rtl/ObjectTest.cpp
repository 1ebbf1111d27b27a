// tests/rtl/ObjectTest.cpp
//
// The class names a TObject answers with: its own and its parent's, for
// named classes, for classes without a name of their own and through a
// template base without one.
#include <gtest/gtest.h>

#include "platform/rtl/Component.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

namespace {

class TNamedBase : public TComponent {
  ZORVET_CLASS_NAME(TNamedBase, TComponent)

 public:
  using TComponent::TComponent;
};
// No name of its own: it answers both questions as TNamedBase.
class TUnnamedMiddle : public TNamedBase {
 public:
  using TNamedBase::TNamedBase;
};
// Named, under an unnamed parent: the parent answers with its nearest named
// ancestor's name.
class TNamedLeaf : public TUnnamedMiddle {
  ZORVET_CLASS_NAME(TNamedLeaf, TUnnamedMiddle)

 public:
  using TUnnamedMiddle::TUnnamedMiddle;
};

TEST(ClassNames, EachClassAnswersWithItsOwnAndItsParentsName) {
  TObject root;
  EXPECT_EQ(root.ClassName(), "TObject");
  EXPECT_EQ(root.ClassParentName(), "");
  EXPECT_EQ(TObject::StaticClassParentName(), "");

  TStringList list;
  const TObject& asObject = list;  // the answers are virtual
  EXPECT_EQ(asObject.ClassName(), "TStringList");
  EXPECT_EQ(asObject.ClassParentName(), "TStrings");
  EXPECT_EQ(TStrings::StaticClassParentName(), "TPersistent");
  EXPECT_EQ(TStream::StaticClassParentName(), "TObject");

  TNamedBase base(nullptr);
  EXPECT_EQ(base.ClassParentName(), "TComponent");
  TUnnamedMiddle middle(nullptr);
  EXPECT_EQ(middle.ClassName(), "TNamedBase");
  EXPECT_EQ(middle.ClassParentName(), "TComponent");
  TNamedLeaf leaf(nullptr);
  EXPECT_EQ(leaf.ClassName(), "TNamedLeaf");
  EXPECT_EQ(leaf.ClassParentName(), "TNamedBase");

  TMemoryStream memory;  // its parent is a template without a name
  EXPECT_EQ(memory.ClassParentName(), "TStream");
}

}  // namespace
