// Ordered value tree: a binary search tree whose order is the caller's
// comparison, passed on every call, kept balanced as a treap. A node's
// priority is a hash of its address, so the nodes need no field for it and
// any insertion order (anchors come in ascending id order) gives a tree of
// logarithmic depth, with high probability.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"

namespace {

uint64_t priority(const ObjTreeNode* n) {
  uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(n));
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The subtree at `slot` turned so that its left (right) child is its root.
void rotateRight(ObjTreeNode** slot) {
  ObjTreeNode* n = *slot;
  ObjTreeNode* l = n->left;
  n->left = l->right;
  l->right = n;
  *slot = l;
}
void rotateLeft(ObjTreeNode** slot) {
  ObjTreeNode* n = *slot;
  ObjTreeNode* r = n->right;
  n->right = r->left;
  r->left = n;
  *slot = r;
}

// Places `node` as a leaf and lifts it while it outranks its parent. The
// depth of the recursion is the tree's, which the priorities keep small.
int insertAt(ZkEngineContext* ctx, ObjTreeNode** slot, ObjTreeNode* node, ObjTreeCompare compare) {
  if (!*slot) {
    *slot = node;
    return ZK_OK;
  }
  const int c = compare(ctx, (*slot)->value, node->value);
  if (c == 0) return ZK_ERR_GENERAL;
  const bool left = c > 0;
  ObjTreeNode** child = left ? &(*slot)->left : &(*slot)->right;
  const int rc = insertAt(ctx, child, node, compare);
  if (rc != ZK_OK) return rc;
  if (*child == node && priority(node) > priority(*slot)) {
    if (left) rotateRight(slot);
    else rotateLeft(slot);
  }
  return ZK_OK;
}

}  // namespace

int obj_tree_init(ObjTree* tree) {
  if (tree) *tree = ObjTree{};
  return ZK_OK;
}

int obj_tree_insert(ZkEngineContext* ctx, ObjTreeNode** root, void* value, ObjTreeCompare compare) {
  if (!ctx || !ctx->globals || !root || !value || !compare) return ZK_ERR_GENERAL;
  auto* node = static_cast<ObjTreeNode*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ObjTreeNode)));
  if (!node) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  node->value = value;
  const int rc = insertAt(ctx, root, node, compare);
  if (rc != ZK_OK) eng_pool_free(&ctx->globals->pool, node);
  return rc;
}

int obj_tree_find(ZkEngineContext* ctx, ObjTreeNode** root, const void* probe, ObjTreeCompare compare,
                  void** out) {
  if (!root || !probe || !compare || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  for (ObjTreeNode* n = *root; n;) {
    int c = compare(ctx, n->value, probe);
    if (c == 0) {
      *out = n->value;
      break;
    }
    n = c > 0 ? n->left : n->right;
  }
  return ZK_OK;
}

int obj_tree_remove(ZkEngineContext* ctx, ObjTreeNode** root, const void* value, ObjTreeCompare compare) {
  if (!ctx || !ctx->globals || !root || !*root || !value || !compare) return ZK_ERR_GENERAL;
  ObjTreeNode** slot = root;
  if ((*slot)->value != value) {
    while (*slot) {
      const int c = compare(ctx, (*slot)->value, value);
      if (c == 0) break;
      slot = c > 0 ? &(*slot)->left : &(*slot)->right;
    }
  }
  if (!*slot) return ZK_ERR_GENERAL;
  // Turned down below the child that outranks the other until at most one
  // child is left, which then takes the node's place.
  ObjTreeNode* node = *slot;
  while (node->left && node->right) {
    if (priority(node->left) > priority(node->right)) {
      rotateRight(slot);
      slot = &(*slot)->right;
    } else {
      rotateLeft(slot);
      slot = &(*slot)->left;
    }
  }
  *slot = node->left ? node->left : node->right;
  eng_pool_free(&ctx->globals->pool, node);
  return ZK_OK;
}

// Without recursion, so that no shape of tree can exhaust the stack: once a
// node's value is released its value slot holds the parent to climb back to.
int obj_tree_free(ZkEngineContext* ctx, ObjTree* tree) {
  if (!ctx || !ctx->globals || !tree) return ZK_ERR_GENERAL;
  ObjTreeNode* node = tree->root;
  ObjTreeNode* parent = nullptr;
  if (node) {
    if (tree->release) tree->release(ctx, node->value);
    node->value = nullptr;
  }
  while (node) {
    ObjTreeNode* child = node->left ? node->left : node->right;
    if (child) {
      if (node->left == child) {
        node->left = nullptr;
      } else {
        node->right = nullptr;
      }
      if (tree->release) tree->release(ctx, child->value);
      child->value = node;
      node = child;
      continue;
    }
    parent = static_cast<ObjTreeNode*>(node->value);
    eng_pool_free(&ctx->globals->pool, node);
    node = parent;
  }
  tree->root = nullptr;
  return ZK_OK;
}
