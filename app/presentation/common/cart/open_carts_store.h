#pragma once

// The open carts of a cashier kept on this device while nobody is signed in: a sign-out (asked
// for, or forced by a session the server no longer renews) keeps the carts with something in
// them, and the same cashier's next sign-in to the same shop gets them back. Each cashier and
// shop has one copy, a record of its own with a checksum; taking it removes it. The file is the
// owner's alone and is replaced whole (a reader never sees half of it); a damaged record costs
// that copy alone, and is kept as it is by later writes. Carts that edit a placed order are not
// kept: the order itself holds them.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/presentation/common/cart/cart_state.h"

namespace zelmora {

struct KeptCarts {
  std::vector<CartEntry> carts;  // in their order
  QString activeCartId;          // one of them
};

class OpenCartsStore {
 public:
  // `path`: the file; empty: "open_carts.json" in the application's data folder.
  explicit OpenCartsStore(QString path = {});

  // Replaces the copy of `userId` in `shopId` by the carts of `state` that hold something
  // (lines, a note, a table, a ticket or a customer); with none, the copy is removed. False
  // when the file could not be written.
  bool keep(const QString& userId, const QString& shopId, const CartState& state);
  // The copy of `userId` in `shopId`, removed from the file; none when there is none or it
  // cannot be read.
  std::optional<KeptCarts> take(const QString& userId, const QString& shopId);

  const QString& path() const { return path_; }

  // One cart with the line state the API form leaves out (line id, note, manual discount, the
  // billing state); decoding throws JsonError on a malformed cart.
  static Json encode(const Cart& cart);
  static Cart decode(const Json& json);
  // Whether the cart holds anything a cashier would miss.
  static bool worthKeeping(const Cart& cart);

 private:
  struct Contents;
  Contents read() const;
  bool write(const Contents& contents) const;

  QString path_;
};

}  // namespace zelmora
