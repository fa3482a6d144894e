-- Flattens what pandoc read into one line of text a paragraph, for the
-- export tests: each stretch of text is preceded by its styles in braces
-- when they change ({b} bold, {u} underline, {i} emphasis, {sup}, {sub},
-- and the classes or custom style of a span), spaces carry no style.
-- HTML tags that CommonMark keeps raw (<u>, <sup>, <span class>) count as
-- the styles they open.

local function sorted_key(stack)
  local seen, names = {}, {}
  for _, s in ipairs(stack) do
    if not seen[s] then seen[s] = true; table.insert(names, s) end
  end
  table.sort(names)
  return table.concat(names, ",")
end

local raw_open = { u = "u", strong = "b", b = "b", em = "i", i = "i", sup = "sup", sub = "sub" }

local function flatten(inlines)
  local out, stack, shown = {}, {}, ""
  local function text(s)
    local key = sorted_key(stack)
    if key ~= shown then table.insert(out, "{" .. key .. "}"); shown = key end
    table.insert(out, s)
  end
  local walk
  local function styled(name, content)
    table.insert(stack, name); walk(content); table.remove(stack)
  end
  walk = function(list)
    for _, el in ipairs(list) do
      local t = el.t
      if t == "Str" then text(el.text)
      elseif t == "Space" or t == "SoftBreak" or t == "LineBreak" then table.insert(out, " ")
      elseif t == "Strong" then styled("b", el.content)
      elseif t == "Underline" then styled("u", el.content)
      elseif t == "Emph" then styled("i", el.content)
      elseif t == "Superscript" then styled("sup", el.content)
      elseif t == "Subscript" then styled("sub", el.content)
      elseif t == "Span" then
        local names = {}
        for _, c in ipairs(el.classes) do table.insert(names, c) end
        if el.attributes["custom-style"] then table.insert(names, el.attributes["custom-style"]) end
        for _, n in ipairs(names) do table.insert(stack, n) end
        walk(el.content)
        for _ in ipairs(names) do table.remove(stack) end
      elseif t == "RawInline" and el.format == "html" then
        local close, tag = el.text:match("^<(/?)(%a+)")
        local class = el.text:match('class="([^"]*)"')
        if tag then
          tag = tag:lower()
          if close == "/" then table.remove(stack)
          elseif tag == "span" then table.insert(stack, class or "span")
          else table.insert(stack, raw_open[tag] or tag) end
        end
      elseif el.content then walk(el.content)
      end
    end
  end
  walk(inlines)
  if shown ~= "" then table.insert(out, "{}") end
  return table.concat(out)
end

function Pandoc(doc)
  local lines = {}
  local function blocks(list)
    for _, b in ipairs(list) do
      if b.t == "Para" or b.t == "Plain" or b.t == "Header" then
        table.insert(lines, flatten(b.content))
      elseif b.t == "Div" or b.t == "BlockQuote" then
        blocks(b.content)
      elseif b.t == "CodeBlock" then
        table.insert(lines, "CODE:" .. b.text)
      elseif b.t == "BulletList" or b.t == "OrderedList" then
        table.insert(lines, "LIST")
      end
    end
  end
  blocks(doc.blocks)
  if #lines == 0 then return pandoc.Pandoc({}) end
  return pandoc.Pandoc({ pandoc.RawBlock("plain", table.concat(lines, "\n")) })
end
