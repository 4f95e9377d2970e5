// The stored forms of View and Group: the byte layout against hand-written
// fixtures, a round trip of a group with subviews, a current subview and
// references between siblings, and damaged records.
#include <span>
#include <vector>

#include "views/ViewTestKit.h"
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

constexpr uint16_t PeerViewTypeId = 30001;
constexpr uint16_t NotAViewTypeId = 30002;

// A view that points at a sibling.
class PeerView : public View {
public:
  explicit PeerView(const Rect& r) : View(r) {}
  explicit PeerView(Stream& s) : View(s) { readPeerRef(s, peer); }
  void store(Stream& s) const override {
    View::store(s);
    writePeerRef(s, peer);
  }
  View* peer = nullptr;
};

class NotAView : public BaseObject {
public:
  NotAView() = default;
  explicit NotAView(Stream&) {}
  void store(Stream&) const {}
};

void registerTestTypes() {
  static bool done = false;
  if (!done) {
    done = true;
    registerViews();
    static StreamRegistration peer = registrationFor<PeerView>(PeerViewTypeId);
    static StreamRegistration other = registrationFor<NotAView>(NotAViewTypeId);
    registerType(peer);
    registerType(other);
  }
}

class ViewStore : public ViewTest {
protected:
  ViewStore() { registerTestTypes(); }

  static std::vector<uint8_t> stored(const BaseObject* object) {
    MemoryStream s;
    s.writeObject(object);
    EXPECT_TRUE(s.ok());
    return s.bytes();
  }
  static BaseObject* load(std::span<const uint8_t> bytes, int16_t* status = nullptr) {
    MemoryStream s(bytes);
    BaseObject* object = s.readObject();
    if (status != nullptr) {
      *status = s.status;
    }
    return object;
  }
};

TEST_F(ViewStore, AViewIsItsTypeIdAnd22BytesWithoutTheOwnerGrantedStates) {
  auto* v = new View(Rect(1, 2, 11, 7));
  v->cursor = Point(3, 4);
  v->growMode = 0x0C;
  v->dragMode = 0x21;
  v->helpNumber = 0x1234;
  v->options = 0x0041;
  v->state |= Shadowed;
  v->options |= Selectable;
  root->addSubview(v); // now Exposed, Selected, Focused as well
  ASSERT_EQ(v->state & (Exposed | Selected | Focused), Exposed | Selected | Focused);
  const std::vector<uint8_t> expected = {
      0x01, 0x00,                                     // type id 1
      0x01, 0x00, 0x02, 0x00, 0x0A, 0x00, 0x05, 0x00, // origin, size
      0x03, 0x00, 0x04, 0x00,                         // cursor
      0x0C, 0x21, 0x34, 0x12,                         // grow, drag, help
      0x09, 0x00, 0x41, 0x00, 0x11, 0x01,             // state, options, event mask
  };
  EXPECT_EQ(stored(v), expected);
  EXPECT_TRUE(v->state & Focused) << "storing leaves the view's own state alone";

  auto* back = dynamic_cast<View*>(load(expected));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bounds(), Rect(1, 2, 11, 7));
  EXPECT_EQ(back->cursor, Point(3, 4));
  EXPECT_EQ(back->growMode, 0x0C);
  EXPECT_EQ(back->dragMode, 0x21);
  EXPECT_EQ(back->helpNumber, 0x1234);
  EXPECT_EQ(back->state, Visible | Shadowed);
  EXPECT_EQ(back->options, 0x0041);
  EXPECT_EQ(back->eventMask, 0x0111);
  EXPECT_EQ(back->owner, nullptr);
  qv::destroy(back);
}

TEST_F(ViewStore, AnEmptyGroupStoresNoSubviewsAndNoCurrent) {
  auto* g = new Group(Rect(0, 0, 4, 2));
  const std::vector<uint8_t> expected = {
      0x06, 0x00,                                     // type id 6
      0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor, grow, drag, help
      0x01, 0x00, 0x41, 0x00, 0xFF, 0xFF,             // state, options, event mask
      0x00, 0x00,                                     // no subviews
      0x00, 0x00,                                     // no current
  };
  EXPECT_EQ(stored(g), expected);
  qv::destroy(g);
  auto* back = dynamic_cast<Group*>(load(expected));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->last, nullptr);
  EXPECT_EQ(back->current, nullptr);
  EXPECT_EQ(back->clip, Rect(0, 0, 4, 2));
  qv::destroy(back);
}

TEST_F(ViewStore, AGroupRoundTripKeepsOrderCurrentAndPeerLinks) {
  auto* g = new Group(Rect(0, 0, 30, 10));
  auto* a = new PeerView(Rect(0, 0, 5, 1));
  auto* b = new View(Rect(0, 1, 6, 2));
  auto* c = new PeerView(Rect(0, 2, 7, 3));
  auto* inner = new Group(Rect(0, 3, 10, 6));
  auto* innerPeer = new PeerView(Rect(0, 0, 2, 1));
  auto* innerTarget = new View(Rect(0, 1, 3, 2));
  inner->addSubview(innerPeer);
  inner->addSubview(innerTarget);
  innerPeer->peer = innerTarget;
  for (View* v : {static_cast<View*>(a), b, static_cast<View*>(c), static_cast<View*>(inner)}) {
    g->addSubview(v);
  }
  a->peer = c; // a sibling stored before it
  c->peer = a; // a sibling stored after it
  g->setCurrentSubview(b, NormalSelect);
  root->addSubview(g);
  const std::vector<uint8_t> bytes = stored(g);

  auto* back = dynamic_cast<Group*>(load(bytes));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->subviewCount(), 4);
  // Front to back as stored: inner, c, b, a.
  EXPECT_EQ(back->subviewAt(1)->bounds(), inner->bounds());
  EXPECT_EQ(back->subviewAt(2)->bounds(), c->bounds());
  EXPECT_EQ(back->subviewAt(3)->bounds(), b->bounds());
  EXPECT_EQ(back->subviewAt(4)->bounds(), a->bounds());
  EXPECT_EQ(back->current, back->subviewAt(3));
  EXPECT_TRUE(back->current->state & Selected);
  auto* a2 = dynamic_cast<PeerView*>(back->subviewAt(4));
  auto* c2 = dynamic_cast<PeerView*>(back->subviewAt(2));
  ASSERT_TRUE(a2 != nullptr && c2 != nullptr);
  EXPECT_EQ(a2->peer, c2);
  EXPECT_EQ(c2->peer, a2);
  auto* inner2 = dynamic_cast<Group*>(back->subviewAt(1));
  ASSERT_NE(inner2, nullptr);
  auto* innerPeer2 = dynamic_cast<PeerView*>(inner2->subviewAt(2));
  ASSERT_NE(innerPeer2, nullptr);
  EXPECT_EQ(innerPeer2->peer, inner2->subviewAt(1)) << "a nested group resolves its own links";
  EXPECT_EQ(back->state & (Exposed | Focused | Active), 0);
  EXPECT_EQ(loadingOwner, nullptr);
  EXPECT_EQ(peerFixups, nullptr);
  qv::destroy(back);

  // Every cut of the record fails cleanly: nothing half-loaded comes back.
  for (size_t n = 0; n < bytes.size(); ++n) {
    int16_t status = 0;
    BaseObject* cut = load(std::span(bytes.data(), n), &status);
    EXPECT_EQ(cut, nullptr) << n << " bytes";
    EXPECT_NE(status, StreamOk) << n << " bytes";
    qv::destroy(cut);
  }
}

TEST_F(ViewStore, IndexesTheGroupDoesNotHaveLoadAsNone) {
  MemoryStream s;
  s.writeU16(GroupTypeId);
  Group shell(Rect(0, 0, 10, 2));
  shell.View::store(s);
  s.writeU16(1); // one subview
  s.writeU16(PeerViewTypeId);
  PeerView(Rect(0, 0, 2, 1)).View::store(s);
  s.writeU16(9); // a peer index beyond the group
  s.writeU16(5); // a current index beyond the group
  auto* g = dynamic_cast<Group*>(load(s.bytes()));
  ASSERT_NE(g, nullptr);
  auto* p = dynamic_cast<PeerView*>(g->firstSubview());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->peer, nullptr);
  EXPECT_EQ(g->current, nullptr);
  qv::destroy(g);

  // A record of another kind of object cannot be a subview.
  MemoryStream t;
  t.writeU16(GroupTypeId);
  shell.View::store(t);
  t.writeU16(1);
  t.writeU16(NotAViewTypeId);
  t.writeU16(0);
  int16_t status = 0;
  EXPECT_EQ(load(t.bytes(), &status), nullptr);
  EXPECT_EQ(status, StreamInvalidData);
}

} // namespace
} // namespace qv::test
