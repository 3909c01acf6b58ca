// Writes the slide-image bench's deck with pptxgenjs, as the corpus's pptxgenjs decks were made:
// every slide has a title and body text, preset shapes, a gradient (a shaded picture as the slide's
// background) and a picture.
//   node slide_images_deck.js <slides> <out.pptx> <gradient.png> <picture.png>
// pptxgenjs is found through NODE_PATH (the bench sets it to its own npm folder).
const pptxgen = require("pptxgenjs");

const [count, out, gradient, picture] = process.argv.slice(2);
const pptx = new pptxgen();
pptx.layout = "LAYOUT_16x9";
const shapes = [pptx.ShapeType.rect, pptx.ShapeType.ellipse, pptx.ShapeType.star5, pptx.ShapeType.rightArrow,
                pptx.ShapeType.roundRect, pptx.ShapeType.hexagon];
const colours = ["4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"];
for (let i = 0; i < Number(count); ++i) {
  const slide = pptx.addSlide();
  slide.background = { path: gradient };
  slide.addText(`Quarterly review ${i + 1}`, { x: 0.5, y: 0.3, w: 9, h: 0.8, fontSize: 32, bold: true, color: "1F3864",
                                                fontFace: "Liberation Sans" });
  slide.addText([
    { text: "Revenue grew in every region", options: { bullet: true } },
    { text: "Costs held flat against the plan", options: { bullet: true } },
    { text: `Item ${i + 1} of the agenda`, options: { bullet: true } },
  ], { x: 0.5, y: 1.3, w: 5, h: 2.2, fontSize: 18, color: "262626", fontFace: "Liberation Sans" });
  for (let k = 0; k < 4; ++k) {
    const type = shapes[(i + k) % shapes.length];
    slide.addShape(type, { x: 5.8 + (k % 2) * 1.9, y: 1.3 + Math.floor(k / 2) * 1.5, w: 1.6, h: 1.2,
                           fill: { color: colours[(i + k) % colours.length] }, line: { color: "203864", width: 1.5 } });
  }
  slide.addImage({ path: picture, x: 0.5, y: 3.7, w: 2.4, h: 1.6 });
}
pptx.writeFile({ fileName: out }).then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
