// The view's drop slot: the drops not yet taken by the filing worker, oldest
// first. A drop that arrives while a batch is being filed waits here behind
// it, so two drops never share one slot and none is lost.
//
// Every change happens under g_csDropState together with the drop state
// word: a drop is appended with the state set to DROP_PENDING, and the
// worker's taking of the last drop finds the queue empty and sets
// DROP_IDLE, so no drop can slip between the two.
#pragma once

#include <windows.h>

#include <shellapi.h>

class CDropQueue {
 public:
  CDropQueue() = default;
  ~CDropQueue();
  CDropQueue(const CDropQueue&) = delete;
  CDropQueue& operator=(const CDropQueue&) = delete;

  // User-interface thread: queues a drop and sets DROP_PENDING. With no
  // memory for it the drop is released and refused.
  void Append(HDROP hDrop);

  // Worker: the oldest drop, which the caller then owns and releases with
  // DragFinish. nullptr when the worker is to end, or when none is left:
  // the state is then DROP_IDLE.
  HDROP TakeNext();

  // Releases every queued drop; once the worker has ended.
  void ReleaseAll();

 private:
  struct Node {
    HDROP hDrop;
    Node* pNext;
  };
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
};
