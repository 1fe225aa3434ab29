#pragma once

// The one stream type of the application: what repositories return when they answer more
// than once, such as a list read cache first (the stored copy, then the server's copy).
//
// A Stream is a QCoro asynchronous generator. The producer `co_yield`s each value and may
// `co_await` in between; an exception thrown by the producer ends the stream and is rethrown
// to the consumer at its next step. The consumer pulls:
//
//   auto products = repository.getProducts(isRefresh);
//   for (auto it = co_await products.begin(); it != products.end(); co_await ++it) use(*it);
//
// or publishes every item from a bloc handler with emitEach (bloc.h). Nothing runs until the
// consumer asks for the first value, and dropping the stream stops the producer.

#include <QCoro/QCoroAsyncGenerator>

namespace zelmora {

template <typename T>
using Stream = QCoro::AsyncGenerator<T>;

}  // namespace zelmora
