#pragma once

// The load status of the catalogue and of the product detail, one type for both so their
// headers can meet in one screen.

namespace zelmora {

enum class ProductStatus { initial, loading, success, failure };

}  // namespace zelmora
