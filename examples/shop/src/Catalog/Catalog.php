<?php

declare(strict_types=1);

namespace Shop\Catalog;

use Shop\Support\HasLogger;

class Catalog
{
    use HasLogger;

    /** @var Product[] */
    private array $products = [];

    public function add(Product $product): void
    {
        $this->products[$product->getSku()] = $product;
        $this->log('added ' . $product->getSku());
    }

    public function find(string $sku): ?Product
    {
        return $this->products[$sku] ?? null;
    }

    public function sellable(string $sku): ?Sellable
    {
        return $this->find($sku);
    }

    /**
     * @return Product[]
     */
    public function search(string $pattern): array
    {
        $found = [];
        foreach ($this->products as $sku => $product) {
            if (preg_match('/' . preg_quote($pattern, '/') . '/i', $product->getName())) {
                $found[] = $product;
            }
        }
        usort($found, fn(Product $a, Product $b) => strcmp($a->getName(), $b->getName()));
        return $found;
    }
}
