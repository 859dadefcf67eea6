// The wires, components and vias of the picture, in chunks of consecutive
// records. Before any chunk is formed the calling thread plans them: it finds
// the widths each layer draws, walks the strokes as the drawing will, so
// that each chunk knows the state of the path element it starts in, and
// fills every index the records look up. The chunks then only read the
// design and a copy of the drawing's state. Where a second thread can be
// had it forms some of the chunks into buffers of its own while the calling
// thread forms the others straight into the file; the buffers go out
// strictly in order.
#include "picture/board_records.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/text_chunks.h"
#include "picture/svg_figures.h"
#include "picture/svg_text.h"
#include "platform/platform.h"
#include "writer/placement.h"

namespace {

// Chunk buffers in flight between the threads.
constexpr size_t chunk_slots = 4;

// Points of the subpaths of one path element at most (renderers limit the
// length of an attribute as well).
constexpr size_t points_per_stroke_element = 10000;

// A layer with up to this many drawn widths has its strokes drawn by walking
// the wiring list once per width, so that the drawing holds no copy of the
// wires; one with more gathers its strokes by width first, so that the walks
// stay few.
constexpr size_t widths_drawn_in_place = 8;

// ---------------------------------------------------------------------------
// Strokes.

// The width a line is drawn with: its own, or -1 for a hairline.
double drawn_line_width(const Picture& picture, float width) {
  const double magnitude = std::fabs(static_cast<double>(width));
  return std::isfinite(width) && magnitude >= picture.hairline ? magnitude : -1.0;
}

// The path element being filled with the subpaths of one drawn width.
struct StrokeElement {
  size_t points = 0;
  bool open = false;
};

// Whether the next stroke starts a new element: none is open or the open one
// is full.
bool opens_element(const StrokeElement& element) {
  return !element.open || element.points >= points_per_stroke_element;
}

// Lines and quarter arcs of one layer and one drawn width go out as the
// subpaths of few path elements: the same picture with far fewer elements,
// which renderers limit for a whole file.
void put_stroke(Picture& picture, StrokeElement& element, const Shape& shape) {
  TextOut& out = picture.out();
  if (element.open && element.points >= points_per_stroke_element) {
    out.put("\"/>\n");
    element = StrokeElement{};
  }
  if (element.open) {
    out.put_char(' ');
  } else {
    out.put("<path class=\"ln\"");
    put_line_width(picture, shape.width);
    out.put(" d=\"");
    element.open = true;
  }
  if (shape.kind == shape_qarc && qarc_has_centre(shape)) {
    put_qarc_data(picture, shape);
    element.points += point_count(shape);
  } else {
    element.points += put_path_data(picture, shape);
  }
}

// What put_stroke does to the element, without writing: every stroke adds
// its points.
void pass_stroke(StrokeElement& element, const Shape& shape) {
  if (opens_element(element)) element = StrokeElement{0, true};
  element.points += point_count(shape);
}

void close_strokes(Picture& picture, const StrokeElement& element) {
  if (element.open) picture.out().put("\"/>\n");
}

bool is_stroke(const Shape& shape) {
  return shape.kind == shape_path || shape.kind == shape_qarc;
}

// Calls visit on every wire from `first` to `last`, both included.
template <class Visit>
void for_each_wire(const Shape* first, const Shape* last, Visit&& visit) {
  for (const Shape* shape = first; shape != nullptr; shape = shape->next) {
    visit(*shape);
    if (shape == last) return;
  }
}

// Whether a wire is a stroke of the layer (one of wires_by_layer) that has a
// point to draw.
bool is_drawn_stroke(const Shape& shape, const Layer* layer) {
  return shape.layer == layer->layer_number && is_stroke(shape) && shape.first_point != nullptr;
}

// ---------------------------------------------------------------------------
// Components and vias.

// A component: its image moved to its place, turned by its rotation and, on
// the back, mirrored in x before that.
void write_component(Picture& picture, const CompInst& instance, size_t image) {
  TextOut& out = picture.out();
  const bool back = instance.flipped != 0;
  out.put("<use xlink:href=\"#");
  put_index_id(out, 'i', image);
  out.put(back ? "\" class=\"back\"" : "\" class=\"front\"");
  out.put(" transform=\"translate(");
  put_design_number(picture, instance.location.x);
  out.put_char(' ');
  put_design_number(picture, instance.location.y);
  out.put_char(')');
  const int16_t rotation = place_rotation(instance);
  if (rotation != 0) {
    out.put(" rotate(");
    out.put_int(rotation);
    out.put_char(')');
  }
  if (back) out.put(" scale(-1 1)");
  out.put("\"><title>");
  out.put(printed_name(picture, instance.name));
  out.put("</title></use>\n");
}

void write_via(Picture& picture, const BoardPad& pad, size_t padstack) {
  TextOut& out = picture.out();
  const Point origin;
  const Point& position = pad.position != nullptr ? *pad.position : origin;
  out.put("<use xlink:href=\"#");
  put_index_id(out, 's', padstack);
  out.put(pad.kind == board_pad ? "\" class=\"fp\"" : "\" class=\"via\"");
  out.put(" transform=\"translate(");
  put_point(picture, position, false);
  out.put(")\"/>\n");
}

// ---------------------------------------------------------------------------
// The plan.

enum class ChunkKind { strokes, gathered_strokes, components, vias };

// Consecutive records of one kind. Strokes: the wires from `first_shape` to
// `last_shape` (both included) that are strokes of `layer` drawn `width`
// wide, or the strokes `from` up to `to` of gathered list `gathered`; the
// element they start in is `start`, and `closes` ends the last element of the
// width. Components: the list from `first_instance` up to `end_instance`
// that stand on the back when `back` is set, on the front otherwise. Vias:
// the board pads from `first_pad` up to `end_pad`.
struct BoardChunk {
  ChunkKind kind = ChunkKind::strokes;
  const Layer* layer = nullptr;
  double width = 0.0;
  const Shape* first_shape = nullptr;
  const Shape* last_shape = nullptr;
  size_t gathered = 0;
  size_t from = 0;
  size_t to = 0;
  StrokeElement start;
  bool closes = false;
  const CompInst* first_instance = nullptr;
  const CompInst* end_instance = nullptr;
  bool back = false;
  const BoardPad* first_pad = nullptr;
  const BoardPad* end_pad = nullptr;
};

// The wires of one layer and whether it has figures that are no strokes;
// those are drawn one by one on the calling thread.
struct LayerRecords {
  const Layer* layer = nullptr;
  WireSpan span;
  bool has_figures = false;
};

// A layer's group holds its figures, then its stroke chunks, which end
// before chunk `chunk_end` of the plan.
struct LayerPlan {
  LayerRecords records;
  size_t chunk_end = 0;
};

struct BoardPlan {
  std::vector<LayerPlan> layers;
  std::vector<std::vector<const Shape*>> gathered;
  std::vector<BoardChunk> chunks;
};

// Counts the records of a chunk: true when the chunk is full.
bool chunk_full(size_t& count, size_t records_per_chunk) {
  if (++count < records_per_chunk) return false;
  count = 0;
  return true;
}

// The chunks of one drawn width while the layer's span is walked.
struct WidthPlan {
  double width = 0.0;
  StrokeElement element;
  size_t count = 0;  // records in the last chunk, up to a full one
  std::vector<BoardChunk> chunks;
};

void plan_stroke(WidthPlan& plan, const LayerRecords& records, const Shape& shape,
                 size_t records_per_chunk) {
  if (plan.count == 0) {
    BoardChunk made;
    made.kind = ChunkKind::strokes;
    made.layer = records.layer;
    made.width = plan.width;
    made.first_shape = &shape;
    made.start = plan.element;
    plan.chunks.push_back(made);
  }
  pass_stroke(plan.element, shape);
  plan.chunks.back().last_shape = &shape;
  chunk_full(plan.count, records_per_chunk);
}

// The strokes of every width in one walk of the layer's span, each width's
// chunks from its first stroke to its last. False, with nothing planned,
// when the layer draws more widths than are drawn in place.
bool plan_strokes_in_place(const Picture& picture, BoardPlan& plan, LayerRecords& records,
                           size_t records_per_chunk) {
  std::vector<WidthPlan> widths;
  std::unordered_map<double, size_t> width_index;
  size_t last = 0;  // the index of the last stroke's width, once there is one
  bool too_many = false;
  for_each_wire(records.span.first, records.span.last, [&](const Shape& shape) {
    if (too_many || shape.layer != records.layer->layer_number) return;
    if (!is_stroke(shape)) {
      records.has_figures = true;
      return;
    }
    if (shape.first_point == nullptr) return;
    // Wires come in long runs of one width: a run is looked up once.
    const double width = drawn_line_width(picture, shape.width);
    if (widths.empty() || width != widths[last].width) {
      auto [found, added] = width_index.try_emplace(width, widths.size());
      if (added) {
        if (widths.size() == widths_drawn_in_place) {
          too_many = true;
          return;
        }
        widths.push_back(WidthPlan{width, {}, 0, {}});
      }
      last = found->second;
    }
    plan_stroke(widths[last], records, shape, records_per_chunk);
  });
  if (too_many) return false;
  for (WidthPlan& width : widths) {
    width.chunks.back().closes = true;
    plan.chunks.insert(plan.chunks.end(), width.chunks.begin(), width.chunks.end());
  }
  return true;
}

// The strokes of every width, gathered by width in one walk.
void plan_gathered_strokes(const Picture& picture, BoardPlan& plan, LayerRecords& records,
                           size_t records_per_chunk) {
  std::vector<std::vector<const Shape*>> strokes;
  std::unordered_map<double, size_t> width_index;
  for_each_wire(records.span.first, records.span.last, [&](const Shape& shape) {
    if (shape.layer != records.layer->layer_number) return;
    if (!is_stroke(shape)) {
      records.has_figures = true;
      return;
    }
    if (shape.first_point == nullptr) return;
    auto [found, added] =
        width_index.try_emplace(drawn_line_width(picture, shape.width), strokes.size());
    if (added) strokes.emplace_back();
    strokes[found->second].push_back(&shape);
  });
  for (std::vector<const Shape*>& same_width : strokes) {
    const size_t gathered = plan.gathered.size();
    StrokeElement element;
    for (size_t from = 0; from < same_width.size(); from += records_per_chunk) {
      BoardChunk chunk;
      chunk.kind = ChunkKind::gathered_strokes;
      chunk.gathered = gathered;
      chunk.from = from;
      chunk.to = std::min(same_width.size(), from + records_per_chunk);
      chunk.start = element;
      for (size_t index = from; index < chunk.to; ++index) pass_stroke(element, *same_width[index]);
      plan.chunks.push_back(chunk);
    }
    plan.chunks.back().closes = true;
    plan.gathered.push_back(std::move(same_width));
  }
}

// Wires of the signal layers, the lower layers first: per layer its
// polygons one by one, then lines and quarter arcs grouped by drawn width,
// the widths in the order they first appear.
void plan_wires(const Picture& picture, BoardPlan& plan, size_t records_per_chunk) {
  for (auto layer = picture.copper.rbegin(); layer != picture.copper.rend(); ++layer) {
    auto found = picture.wires_by_layer.find(*layer);
    if (found == picture.wires_by_layer.end()) continue;
    LayerRecords records{*layer, found->second, false};
    if (!plan_strokes_in_place(picture, plan, records, records_per_chunk))
      plan_gathered_strokes(picture, plan, records, records_per_chunk);
    plan.layers.push_back(LayerPlan{records, plan.chunks.size()});
  }
}

// Back components first, so that the front ones lie on top.
void plan_components(const Picture& picture, BoardPlan& plan, size_t records_per_chunk) {
  for (int back = 1; back >= 0; --back) {
    size_t count = 0;
    for (const CompInst* instance = picture.design.comp_insts; instance != nullptr;
         instance = instance->next) {
      if (count == 0) {
        BoardChunk chunk;
        chunk.kind = ChunkKind::components;
        chunk.first_instance = instance;
        chunk.back = back == 1;
        plan.chunks.push_back(chunk);
      }
      if (chunk_full(count, records_per_chunk)) plan.chunks.back().end_instance = instance->next;
    }
  }
}

// A via whose style has no padstack index is drawn with the first padstack.
void plan_vias(Picture& picture, BoardPlan& plan, size_t records_per_chunk) {
  size_t count = 0;
  for (const BoardPad* pad = picture.design.board_pads; pad != nullptr; pad = pad->next) {
    if (count == 0) {
      BoardChunk chunk;
      chunk.kind = ChunkKind::vias;
      chunk.first_pad = pad;
      plan.chunks.push_back(chunk);
    }
    if (pad->style != nullptr) picture.padstack_index.try_emplace(pad->style, 0);
    if (chunk_full(count, records_per_chunk)) plan.chunks.back().end_pad = pad->next;
  }
}

void plan_board_records(Picture& picture, BoardPlan& plan, size_t records_per_chunk) {
  if (records_per_chunk == 0) records_per_chunk = 1;
  plan_wires(picture, plan, records_per_chunk);
  plan_components(picture, plan, records_per_chunk);
  plan_vias(picture, plan, records_per_chunk);
}

// ---------------------------------------------------------------------------
// Forming the chunks.

void form_strokes(Picture& picture, const BoardChunk& chunk) {
  StrokeElement element = chunk.start;
  for_each_wire(chunk.first_shape, chunk.last_shape, [&](const Shape& shape) {
    if (is_drawn_stroke(shape, chunk.layer) && drawn_line_width(picture, shape.width) == chunk.width)
      put_stroke(picture, element, shape);
  });
  if (chunk.closes) close_strokes(picture, element);
}

void form_gathered_strokes(Picture& picture, const BoardPlan& plan, const BoardChunk& chunk) {
  StrokeElement element = chunk.start;
  const std::vector<const Shape*>& strokes = plan.gathered[chunk.gathered];
  for (size_t index = chunk.from; index < chunk.to; ++index)
    put_stroke(picture, element, *strokes[index]);
  if (chunk.closes) close_strokes(picture, element);
}

void form_components(Picture& picture, const BoardChunk& chunk) {
  for (const CompInst* instance = chunk.first_instance; instance != chunk.end_instance;
       instance = instance->next) {
    if (instance->image == nullptr || instance->placed == 0) continue;
    if ((instance->flipped != 0) != chunk.back) continue;
    auto found = picture.image_index.find(instance->image);
    if (found != picture.image_index.end()) write_component(picture, *instance, found->second);
  }
}

void form_vias(Picture& picture, const BoardChunk& chunk) {
  for (const BoardPad* pad = chunk.first_pad; pad != chunk.end_pad; pad = pad->next)
    if (pad->style != nullptr) write_via(picture, *pad, picture.padstack_index.at(pad->style));
}

void form_chunk(Picture& picture, const BoardPlan& plan, const BoardChunk& chunk) {
  switch (chunk.kind) {
    case ChunkKind::strokes:
      form_strokes(picture, chunk);
      break;
    case ChunkKind::gathered_strokes:
      form_gathered_strokes(picture, plan, chunk);
      break;
    case ChunkKind::components:
      form_components(picture, chunk);
      break;
    case ChunkKind::vias:
      form_vias(picture, chunk);
      break;
  }
}

// The figures of a layer that are no strokes, one by one in list order.
void write_layer_figures(Picture& picture, const LayerRecords& records) {
  const FigureStyle style{Role::copper, {}, 0.0};
  for_each_wire(records.span.first, records.span.last, [&](const Shape& shape) {
    if (shape.layer == records.layer->layer_number && !is_stroke(shape))
      put_figure(picture, shape, 0.0f, 0.0f, false, style);
  });
}

// ---------------------------------------------------------------------------
// The chunks on two threads.

// Which chunks the side thread forms, in a repeating pattern: two of every
// three, as the calling thread also hands every chunk on to the file.
constexpr bool beside_pattern[] = {false, true, true};

bool formed_beside(size_t chunk) {
  return beside_pattern[chunk % std::size(beside_pattern)];
}

// The side thread's drawing: a copy of the calling thread's state with a
// stream of its own, on cache lines of its own.
struct SideDrawing {
  const BoardPlan& plan;
  TextChunkRing ring;
  alignas(cache_line_size) Picture picture;

  SideDrawing(const BoardPlan& board, const Picture& original)
      : plan(board), picture(original.design) {
    static_cast<PictureState&>(picture) = static_cast<const PictureState&>(original);
    picture.stream.profile = original.stream.profile;
    picture.stream.decimals = original.stream.decimals;
  }
};

void form_chunks_beside(void* data) {
  SideDrawing& side = *static_cast<SideDrawing*>(data);
  form_text_chunks(side.ring, side.plan.chunks.size(), formed_beside, side.picture.out(),
                   [&side](size_t index) {
                     form_chunk(side.picture, side.plan, side.plan.chunks[index]);
                   });
}

// Hands the chunks to the file in order: formed here, or taken from the
// side thread when it has one.
struct ChunkFeed {
  Picture& picture;
  const BoardPlan& plan;
  SideDrawing* side = nullptr;
  size_t next = 0;
};

void write_chunks_until(ChunkFeed& feed, size_t end) {
  for (; feed.next < end; ++feed.next) {
    if (feed.side == nullptr || !formed_beside(feed.next)) {
      form_chunk(feed.picture, feed.plan, feed.plan.chunks[feed.next]);
      continue;
    }
    put_text_chunk(feed.side->ring, feed.picture.out());
  }
}

void write_planned_records(ChunkFeed& feed) {
  Picture& picture = feed.picture;
  for (const LayerPlan& layer : feed.plan.layers) {
    open_colour_group(picture, colour_of_layer(picture, layer.records.layer));
    if (layer.records.has_figures) write_layer_figures(picture, layer.records);
    write_chunks_until(feed, layer.chunk_end);
    picture.out().put("</g>\n");
  }
  write_chunks_until(feed, feed.plan.chunks.size());
}

// False when no second thread can be had: nothing is written then.
bool write_on_two_threads(Picture& picture, const BoardPlan& plan) {
  SideDrawing side(plan, picture);
  if (!open_slot_ring(side.ring, chunk_slots)) return false;
  SideWork work;
  work.run = form_chunks_beside;
  work.data = &side;
  if (!start_side_work_beside(work)) return false;
  TextChunkGuard guard{side.ring, work};
  ChunkFeed feed{picture, plan, &side};
  write_planned_records(feed);
  return true;
}

}  // namespace

void write_board_records(Picture& picture, size_t records_per_chunk) {
  BoardPlan plan;
  plan_board_records(picture, plan, records_per_chunk);
  const bool two_threads = !picture.stream.one_thread && plan.chunks.size() > 1;
  if (two_threads && write_on_two_threads(picture, plan)) return;
  ChunkFeed feed{picture, plan};
  write_planned_records(feed);
}
