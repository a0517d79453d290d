// Ordered value tree: an unbalanced binary search tree whose order is the
// caller's comparison, passed on every call.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"

namespace {

ObjTreeNode* leftmost(ObjTreeNode* n) {
  while (n->left) n = n->left;
  return n;
}
ObjTreeNode* rightmost(ObjTreeNode* n) {
  while (n->right) n = n->right;
  return n;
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
  ObjTreeNode** slot = root;
  while (*slot) {
    int c = compare(ctx, (*slot)->value, value);
    if (c == 0) {
      eng_pool_free(&ctx->globals->pool, node);
      return ZK_ERR_GENERAL;
    }
    slot = c > 0 ? &(*slot)->left : &(*slot)->right;
  }
  *slot = node;
  return ZK_OK;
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
  ObjTreeNode* node = *root;
  if (node->value == value || compare(ctx, node->value, value) == 0) {
    if (node->right) {
      if (node->left) leftmost(node->right)->left = node->left;
      *root = node->right;
    } else {
      *root = node->left;
    }
    eng_pool_free(&ctx->globals->pool, node);
    return ZK_OK;
  }
  ObjTreeNode* parent = nullptr;
  while (node) {
    int c = compare(ctx, node->value, value);
    if (c == 0) break;
    parent = node;
    node = c > 0 ? node->left : node->right;
  }
  if (!node) return ZK_ERR_GENERAL;
  ObjTreeNode** slot = parent->left == node ? &parent->left : &parent->right;
  if (!node->left || !node->right) {
    *slot = node->left ? node->left : node->right;
  } else if (slot == &parent->left) {
    *slot = node->right;
    leftmost(node->right)->left = node->left;
  } else {
    *slot = node->left;
    rightmost(node->left)->right = node->right;
  }
  eng_pool_free(&ctx->globals->pool, node);
  return ZK_OK;
}

// Without recursion, so that a tree grown into a list (ids in ascending
// order) cannot exhaust the stack: once a node's value is released its
// value slot holds the parent to climb back to.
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
