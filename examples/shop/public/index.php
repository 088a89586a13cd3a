<?
// Front controller, written with a short open tag.
require __DIR__ . '/../vendor/autoload.php';

use Shop\Catalog\Catalog;
use Shop\Catalog\Product;
use Shop\Support\Money;

$shopConfig = ['card_limit' => 50000];

$catalog = new Catalog();
$catalog->add(new Product('B-1', 'The PHP Book', Money::fromCents(2995)));
$catalog->add(new Product('M-7', 'Greatest Hits', Money::fromCents(1499)));

foreach ($catalog->search($_GET['q'] ?? '') as $product) {
    echo htmlspecialchars($product->getName()), ': ', $product->getPrice()->format(), "<br>\n";
}
